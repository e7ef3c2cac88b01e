# `cmake --install` and `cpack -G DEB`: the programs into bin/, every file of
# data/ into share/rivomatic/ (where the programs look for it beside bin/),
# the desktop entry, icon and AppStream metadata into their XDG places, the
# manual pages, the bash completion, and what Debian expects in share/doc/.
include(GNUInstallDirs)

# Who answers for the package; a packager sets it at configure time.
set(RIVO_PACKAGE_MAINTAINER "Rivomatic-Entwickler <rivomatic@example.org>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")
# The day of this version, for the changelog and the AppStream release entry.
set(RIVO_RELEASE_DATE "2026-12-13")
execute_process(COMMAND date -R -u -d "${RIVO_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE RIVO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

set(RIVO_INSTALL_PROGRAMS rivomatic-cli rivomatic-sim)
if(TARGET rivomatic)
  list(APPEND RIVO_INSTALL_PROGRAMS rivomatic)
endif()
install(TARGETS ${RIVO_INSTALL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A Release build carries no debug information; its programs are installed
# stripped of their symbol tables too. (The package strips every build and
# keeps the debug information in a package of its own.)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  foreach(program ${RIVO_INSTALL_PROGRAMS})
    target_link_options(${program} PRIVATE -s)
  endforeach()
endif()
# The whole folder, so that a data file added later needs no edit here; the
# recorders' wake-up hooks in hooks/ (all but the part they share) are run.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rivomatic
        REGEX "/hooks/[^/.]+$" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                           WORLD_READ WORLD_EXECUTE)
# The systemd units that run the hook for timers with WakeSystem=, naming it
# where the package puts it.
set(RIVO_HOOKS_DIR /usr/${CMAKE_INSTALL_DATADIR}/rivomatic/hooks)
foreach(unit rivomatic-wakeup.service rivomatic-wakeup-sleep.service)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/${unit}.in ${CMAKE_BINARY_DIR}/packaging/systemd/${unit} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/systemd/${unit} DESTINATION lib/systemd/system)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivomatic.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivomatic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rivomatic-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME rivomatic-cli)

configure_file(${CMAKE_SOURCE_DIR}/packaging/de.brovi.Rivomatic.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/de.brovi.Rivomatic.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/de.brovi.Rivomatic.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# share/doc/rivomatic: the licence terms and the changelog, compressed as
# Debian keeps them.
set(RIVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/rivomatic)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(rivo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${RIVO_DOC_DIR})

# Manual pages, made from each program's own --help and --version so that
# they cannot drift from the programs.
find_program(HELP2MAN help2man REQUIRED)
set(RIVO_MAN_HELP_rivomatic-cli --help-option=--help-all)
set(RIVO_MAN_PAGES)
foreach(program ${RIVO_INSTALL_PROGRAMS})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  # The NAME line and the cross references come from an include file: help2man
  # reads it as UTF-8, unlike its --name argument.
  set(include ${CMAKE_SOURCE_DIR}/packaging/man/${program}.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section=1 --include=${include}
            ${RIVO_MAN_HELP_${program}} --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${include} VERBATIM)
  list(APPEND RIVO_MAN_PAGES ${page}.gz)
endforeach()
add_custom_target(rivo_manpages ALL DEPENDS ${RIVO_MAN_PAGES})
install(FILES ${RIVO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME rivomatic)
set(CPACK_PACKAGE_VENDOR "Brovi")
set(CPACK_PACKAGE_CONTACT "${RIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for the Brovi Rivomatic USB infrared receiver")
# CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Connects to the receiver on its USB serial port, teaches it remote controls,
chooses power and output keys, sets clock and wake-up timer, writes lircd.conf
files, backs up and restores the device and updates its firmware.
.
Includes the terminal program rivomatic-cli and the stand-in receiver
rivomatic-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.brovi.de")
# The programs are stripped; their debug information goes into a dbgsym
# package beside the main one, so a user's crash report can still be read.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The libraries the programs link (Qt 6, libcurl, the C++ runtime) become
# the package's dependencies as the distribution names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lirc")
if(TARGET rivomatic)
  # The desktop program needs a platform plugin to open a window at all.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
include(CPack)
