# The Debian package (`cpack -G DEB` in the build directory): everything
# that cmake --install puts under /usr, as tvr-koriva_VERSION_ARCH.deb, its
# dependencies read from the binaries by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tvr-koriva)
set(CPACK_PACKAGE_VENDOR "tvr_koriva developers")
set(CPACK_PACKAGE_CONTACT "tvr_koriva developers <dev@tvr-koriva.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Malayalam text converter: library and koriva tool")
set(CPACK_PACKAGE_DESCRIPTION
"Converts Malayalam text between Unicode (UTF-16 and UTF-8), the legacy
8-bit font encoding, the MALTRANS ASCII transliteration, ISO 15919
romanization, the collation code, keyboard input schemes (phonetic and
INSCRIPT) and Bharati Braille.
.
This package holds the shared and static library, its C headers,
pkg-config and CMake files, and the koriva command-line tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A source package (cpack --config CPackSourceConfig.cmake) leaves out Git
# and the build directories.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
