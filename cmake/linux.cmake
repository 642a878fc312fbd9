# Linux part of the build (included by the top CMakeLists.txt): the shared
# and the static library that are installed, and the koriva tool.

include(GNUInstallDirs)

# The load hook: the dynamic loader (or, in a static program, the C
# runtime's start-up) runs it before main and after exit.
add_library(tvr_load_hook OBJECT dll/so_entry.cpp)
target_link_libraries(tvr_load_hook PRIVATE tvr_internal tvr_warnings)

set(TVR_PUBLIC_INCLUDE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# libtvr_koriva.so.1: only the names the version script lists leave it.
add_library(tvr_koriva SHARED
  $<TARGET_OBJECTS:tvr_objects> $<TARGET_OBJECTS:tvr_platform> $<TARGET_OBJECTS:tvr_load_hook>)
target_include_directories(tvr_koriva INTERFACE ${TVR_PUBLIC_INCLUDE})
target_link_libraries(tvr_koriva PRIVATE Threads::Threads)
target_link_options(tvr_koriva PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/service/tvr_koriva.map)
# Every symbol resolved at link time; but clang links no sanitizer runtime
# into a shared library (the program brings it).
if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND TVR_SANITIZER_OPTIONS))
  target_link_options(tvr_koriva PRIVATE -Wl,--no-undefined)
endif()
set_property(TARGET tvr_koriva APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/service/tvr_koriva.map)
set_target_properties(tvr_koriva PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME tvr_koriva_shared)

# libtvr_koriva.a: the same objects and the load hook, linked into one
# relocatable object whose internal (hidden) names are made local, so that
# a program using any export gets the whole library with its hook, and the
# library's own names never meet the program's.
add_library(tvr_koriva_archive STATIC
  $<TARGET_OBJECTS:tvr_objects> $<TARGET_OBJECTS:tvr_platform> $<TARGET_OBJECTS:tvr_load_hook>)
target_include_directories(tvr_koriva_archive INTERFACE ${TVR_PUBLIC_INCLUDE})
# A program linked by the C compiler also needs the C++ runtime.
target_link_libraries(tvr_koriva_archive INTERFACE Threads::Threads
  $<$<NOT:$<LINK_LANGUAGE:CXX>>:stdc++> $<$<NOT:$<LINK_LANGUAGE:CXX>>:m>)
set_target_properties(tvr_koriva_archive PROPERTIES
  OUTPUT_NAME tvr_koriva
  EXPORT_NAME tvr_koriva_static)
set(TVR_PRELINK_DIR ${CMAKE_CURRENT_BINARY_DIR}/prelink)
file(GENERATE OUTPUT ${TVR_PRELINK_DIR}/objects.txt
     CONTENT "$<JOIN:$<TARGET_OBJECTS:tvr_objects>;$<TARGET_OBJECTS:tvr_platform>;$<TARGET_OBJECTS:tvr_load_hook>,\n>\n")
add_custom_command(TARGET tvr_koriva_archive POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DARCHIVE=$<TARGET_FILE:tvr_koriva_archive> -DOBJECTS_FILE=${TVR_PRELINK_DIR}/objects.txt
          -DWORK_DIR=${TVR_PRELINK_DIR} -DLINKER=${CMAKE_LINKER} -DOBJCOPY=${CMAKE_OBJCOPY} -DAR=${CMAKE_AR}
          -P ${PROJECT_SOURCE_DIR}/cmake/prelink_archive.cmake
  COMMENT "Prelinking libtvr_koriva.a into one object"
  VERBATIM)

# The same names as the installed CMake package gives, for a project that
# adds this tree with add_subdirectory.
add_library(tvr_koriva::tvr_koriva ALIAS tvr_koriva)
add_library(tvr_koriva::tvr_koriva_shared ALIAS tvr_koriva)
add_library(tvr_koriva::tvr_koriva_static ALIAS tvr_koriva_archive)

# The tool, on the public headers only.
add_executable(koriva
  cli/convert.cpp
  cli/io.cpp
  cli/koriva.cpp
  cli/utf.cpp
)
target_link_libraries(koriva PRIVATE tvr_koriva tvr_warnings Threads::Threads)
set_target_properties(koriva PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
