# The Debian package, vadel_VERSION_ARCH.deb, made by CPack from what the install rules put
# under /usr (scripts/package.sh runs it). Its dependencies come from the programs themselves.
set(VADEL_MAINTAINER "Vadel developers <vadel@tirbo.example>" CACHE STRING "The package's maintainer")

# The changelog and the documentation folder every Debian package carries.
string(TIMESTAMP VADEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -n -9 -f -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(vadel_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vadel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vadel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VADEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "records the microphones of a USB acquisition box")
set(CPACK_PACKAGE_DESCRIPTION
    "Vadel reads the sensors of a USB acquisition box (two 4-20 mA current
loops and a board temperature sensor), takes test captures of its six
microphone channels and records them at 31250 frames per second into
16-bit PCM WAV files, in a window (vadel) or from the command line
(vadel-cli). vadel-probe checks the link to the box. Every program also
runs on a simulated box.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# umockdev carries the preload library vadel-emu puts under the program it runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, umockdev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
