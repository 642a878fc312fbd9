# Windows part of the build (included by the top CMakeLists.txt when WIN32):
# tvr_koriva.dll with its exports at fixed ordinals and its import library.

# The static library is linked into programs, never imported from a DLL.
target_compile_definitions(tvr_koriva_static INTERFACE TVR_STATIC)

option(TVR_REQUIRE_ALL_EXPORTS "Fail the build when a function listed in service/tvr_koriva.def is not defined" OFF)

# Objects that only the DLL has: its entry point.
add_library(tvr_dll_objects OBJECT platform/windows/dll_main.cpp)
target_include_directories(tvr_dll_objects PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_compile_definitions(tvr_dll_objects PRIVATE TVR_BUILDING_LIBRARY)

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

add_library(tvr_koriva SHARED $<TARGET_OBJECTS:tvr_objects> $<TARGET_OBJECTS:tvr_dll_objects> ${TVR_DEF})
target_include_directories(tvr_koriva PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(tvr_koriva PRIVATE tvr_platform)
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
