# What `cmake --install` puts under the prefix (Linux; included by the top
# CMakeLists.txt):
#   include/tvr_koriva.h, include/koriva.h       the public headers, nothing else
#   lib/libtvr_koriva.so.1 (+ .so.1.0.0, .so)    the shared library
#   lib/libtvr_koriva.a                          the static library
#   bin/koriva                                   the tool
#   share/man/man1/koriva.1.gz, share/bash-completion/completions/koriva
#                                                when the tree has them
#   lib/pkgconfig/tvr_koriva.pc                  for pkg-config
#   lib/cmake/tvr_koriva/                        for find_package(tvr_koriva CONFIG)
# and the Debian package that cpack makes of the same (cmake/package.cmake).

include(CMakePackageConfigHelpers)

set(TVR_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tvr_koriva)

install(FILES include/tvr_koriva.h include/koriva.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS tvr_koriva tvr_koriva_archive EXPORT tvr_koriva-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS koriva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# An install with stripping (cmake --install --strip, the Debian package)
# strips the static library's debugging information too, keeping its symbols.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tvr_koriva_archive>\")
endif()")

if(EXISTS ${PROJECT_SOURCE_DIR}/cli/koriva.1)
  # Compressed, as Debian's policy asks of manual pages.
  set(TVR_MAN_PAGE ${PROJECT_BINARY_DIR}/man/koriva.1.gz)
  add_custom_command(OUTPUT ${TVR_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/cli/koriva.1 ${TVR_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/cli/koriva.1
    VERBATIM)
  add_custom_target(tvr_man_page ALL DEPENDS ${TVR_MAN_PAGE})
  install(FILES ${TVR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/cli/koriva.bash-completion)
  install(FILES cli/koriva.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME koriva)
endif()

# pkg-config: the prefix is the one installed to (cmake --install --prefix,
# or /usr in the Debian package), written at install time.
set(TVR_PC_TEMPLATE ${PROJECT_BINARY_DIR}/pkgconfig/tvr_koriva.pc.in)
set(TVR_PC ${PROJECT_BINARY_DIR}/pkgconfig/tvr_koriva.pc)
set(TVR_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(cmake/tvr_koriva.pc.in ${TVR_PC_TEMPLATE} @ONLY)
install(CODE "configure_file(\"${TVR_PC_TEMPLATE}\" \"${TVR_PC}\" @ONLY)")
install(FILES ${TVR_PC} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The CMake package: tvr_koriva::tvr_koriva_shared, tvr_koriva::tvr_koriva_static
# and tvr_koriva::tvr_koriva, which is the shared one unless TVR_KORIVA_STATIC
# is true when find_package runs.
install(EXPORT tvr_koriva-targets NAMESPACE tvr_koriva:: DESTINATION ${TVR_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/tvr_koriva-config.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/tvr_koriva-config.cmake
  INSTALL_DESTINATION ${TVR_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/tvr_koriva-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/tvr_koriva-config.cmake
              ${PROJECT_BINARY_DIR}/cmake/tvr_koriva-config-version.cmake
        DESTINATION ${TVR_CMAKE_PACKAGE_DIR})

include(cmake/package.cmake)
