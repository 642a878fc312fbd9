# Windows part of the build (included by the top CMakeLists.txt when WIN32):
# tvr_koriva.dll with its exports at fixed ordinals and its import library.

# The internal static library is linked into programs, never imported from
# a DLL.
target_compile_definitions(tvr_koriva_static INTERFACE TVR_STATIC)

option(TVR_REQUIRE_ALL_EXPORTS "Fail the build when a function listed in service/tvr_koriva.def is not defined" ON)

# ---- The automation server's type library ----
# widl writes one kind of output per run: the type library (a resource of
# the DLL), the C/C++ header and the GUID definitions.  Wine's IDL files
# give oaidl.idl, and Wine's stdole2.tlb answers importlib("stdole2.tlb").
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TVR_WIDL_TARGET --win32)
  set(TVR_WINE_TYPELIBS /usr/lib/i386-linux-gnu/wine/i386-windows)
else()
  set(TVR_WIDL_TARGET --win64)
  set(TVR_WINE_TYPELIBS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
endif()
set(TVR_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "Wine's IDL files (Debian package libwine-dev)")
find_program(TVR_WIDL NAMES ${TVR_MINGW_TRIPLET}-widl widl REQUIRED)
set(TVR_IDL ${CMAKE_CURRENT_SOURCE_DIR}/automation/tvr_koriva.idl)
set(TVR_IDL_OUT ${CMAKE_CURRENT_BINARY_DIR}/automation)
set(TVR_TLB ${TVR_IDL_OUT}/tvr_koriva.tlb)
set(TVR_IDL_HEADER ${TVR_IDL_OUT}/tvr_koriva_h.h)
set(TVR_IDL_GUIDS ${TVR_IDL_OUT}/tvr_koriva_i.c)
file(MAKE_DIRECTORY ${TVR_IDL_OUT})
foreach(kind IN ITEMS "-t;${TVR_TLB}" "-h;${TVR_IDL_HEADER}" "-u;${TVR_IDL_GUIDS}")
  list(GET kind 0 flag)
  list(GET kind 1 output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TVR_WIDL} ${TVR_WIDL_TARGET} -I ${TVR_WINE_IDL_DIR} -L ${TVR_WINE_TYPELIBS} ${flag} -o ${output} ${TVR_IDL}
    DEPENDS ${TVR_IDL}
    COMMENT "widl ${flag}: ${output}"
    VERBATIM)
endforeach()
add_custom_target(tvr_com_idl DEPENDS ${TVR_TLB} ${TVR_IDL_HEADER} ${TVR_IDL_GUIDS})

# The interface's header and GUIDs: for the DLL and for the COM clients.
add_library(tvr_com_interfaces STATIC ${TVR_IDL_GUIDS} ${TVR_IDL_HEADER})
target_include_directories(tvr_com_interfaces PUBLIC ${TVR_IDL_OUT})
add_dependencies(tvr_com_interfaces tvr_com_idl)

# The COM layer: object root and wrappers, class factory, module object,
# registrar, dispatch over the type library, error information.
add_library(tvr_com STATIC
  platform/com/com_error.cpp
  platform/com/com_factory.cpp
  platform/com/com_module.cpp
  platform/com/com_registrar.cpp
)
target_link_libraries(tvr_com PRIVATE tvr_internal tvr_warnings PUBLIC ole32 oleaut32 uuid advapi32)

# Objects that only the DLL has: its entry point and the automation server.
add_library(tvr_dll_objects OBJECT
  dll/dll_main.cpp
  automation/bstr_text.cpp
  automation/koriva50.cpp
  automation/server.cpp
)
target_compile_definitions(tvr_dll_objects PRIVATE TVR_BUILDING_LIBRARY)
target_link_libraries(tvr_dll_objects PRIVATE tvr_internal tvr_warnings tvr_com tvr_com_interfaces)

# The .def files the DLL is linked with, written from service/tvr_koriva.def
# and the symbols its objects define.
set(TVR_DEF_IN ${CMAKE_CURRENT_SOURCE_DIR}/service/tvr_koriva.def)
set(TVR_DEF_DIR ${CMAKE_CURRENT_BINARY_DIR}/def)
set(TVR_DEF ${TVR_DEF_DIR}/tvr_koriva.def)
set(TVR_DEF_DECORATED ${TVR_DEF_DIR}/tvr_koriva_decorated.def)
file(GENERATE OUTPUT ${TVR_DEF_DIR}/objects.txt
     CONTENT "$<JOIN:$<TARGET_OBJECTS:tvr_objects>;$<TARGET_OBJECTS:tvr_dll_objects>,\n>\n")
set(TVR_DEF_OUTPUTS ${TVR_DEF})
set(TVR_DEF_DECORATED_ARG "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND TVR_DEF_OUTPUTS ${TVR_DEF_DECORATED})
  set(TVR_DEF_DECORATED_ARG -DDECORATED_OUT=${TVR_DEF_DECORATED})
endif()
add_custom_command(
  OUTPUT ${TVR_DEF_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -DDEF_IN=${TVR_DEF_IN} -DDEF_OUT=${TVR_DEF} ${TVR_DEF_DECORATED_ARG}
          -DNM=${CMAKE_NM} -DOBJECTS_FILE=${TVR_DEF_DIR}/objects.txt -DREQUIRE_ALL=${TVR_REQUIRE_ALL_EXPORTS}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_exports.cmake
  DEPENDS ${TVR_DEF_IN} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_exports.cmake
          $<TARGET_OBJECTS:tvr_objects> $<TARGET_OBJECTS:tvr_dll_objects>
  COMMENT "Writing the export list of tvr_koriva.dll"
  VERBATIM)

# The resources: type library "TYPELIB" 1, registry script "REGISTRY" 102,
# the module's name (string 100) and the version information.
# The version numbers are the project's, with the build number as the
# fourth part.
enable_language(RC)
set(TVR_VERSION_BUILD 1)
set(TVR_VERSION_INFO ${TVR_IDL_OUT}/version_info.h)
configure_file(automation/version_info.h.in ${TVR_VERSION_INFO} @ONLY)
set(TVR_RC ${CMAKE_CURRENT_SOURCE_DIR}/automation/tvr_koriva.rc)
set_source_files_properties(${TVR_RC} PROPERTIES OBJECT_DEPENDS
  "${TVR_TLB};${TVR_VERSION_INFO};${CMAKE_CURRENT_SOURCE_DIR}/automation/koriva50.rgs;${CMAKE_CURRENT_SOURCE_DIR}/automation/resource_ids.h")

add_library(tvr_koriva SHARED $<TARGET_OBJECTS:tvr_objects> $<TARGET_OBJECTS:tvr_platform>
            $<TARGET_OBJECTS:tvr_dll_objects> ${TVR_DEF} ${TVR_RC})
target_include_directories(tvr_koriva INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include
                           PRIVATE ${TVR_IDL_OUT} ${CMAKE_CURRENT_SOURCE_DIR}/automation)
target_link_libraries(tvr_koriva PRIVATE tvr_com tvr_com_interfaces)
add_dependencies(tvr_koriva tvr_com_idl)
set_target_properties(tvr_koriva PROPERTIES
  PREFIX ""
  IMPORT_PREFIX ""
  OUTPUT_NAME tvr_koriva
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The plain names of the .def resolve to the __stdcall symbols
  # (_TvrConvert@20); the option only silences the linker's notice of it.
  target_link_options(tvr_koriva PRIVATE -Wl,--enable-stdcall-fixup)
  # The import library that ld writes from plain names carries _TvrConvert,
  # which a client declaring the function __stdcall cannot link against
  # (it asks for _imp__TvrConvert@20): replace it with one written from the
  # decorated names, importing the plain names (-k).
  add_custom_command(TARGET tvr_koriva POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -d ${TVR_DEF_DECORATED} -k -D $<TARGET_FILE_NAME:tvr_koriva>
            -l $<TARGET_LINKER_FILE_NAME:tvr_koriva>
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:tvr_koriva>
    COMMENT "Writing the import library of tvr_koriva.dll"
    VERBATIM)
endif()
