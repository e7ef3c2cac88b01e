# `cmake --install` and `cpack -G DEB`: the programs into bin/, every file of
# data/ into share/rivomatic/ (where the programs look for it beside bin/),
# the desktop entry and the icon into their XDG places.
include(GNUInstallDirs)

set(RIVO_INSTALL_PROGRAMS rivomatic-cli rivomatic-sim)
if(TARGET rivomatic)
  list(APPEND RIVO_INSTALL_PROGRAMS rivomatic)
endif()
install(TARGETS ${RIVO_INSTALL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The whole folder, so that a data file added later needs no edit here.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rivomatic)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivomatic.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivomatic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME rivomatic)
set(CPACK_PACKAGE_VENDOR "Brovi")
set(CPACK_PACKAGE_CONTACT "Rivomatic developers <rivomatic@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration program for the Brovi Rivomatic USB infrared receiver")
set(CPACK_PACKAGE_DESCRIPTION
    "Connects to the receiver on its USB serial port, teaches it remote controls, chooses power and output keys, sets clock and wake-up timer, writes lircd.conf files and backs up and restores the device. Includes the terminal program rivomatic-cli and the stand-in receiver rivomatic-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link (Qt 6, libcurl, the C++ runtime) become
# the package's dependencies as the distribution names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lirc")
if(TARGET rivomatic)
  # The desktop program needs a platform plugin to open a window at all.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
include(CPack)
