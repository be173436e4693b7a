# The Debian package, built with `cpack -G DEB` in a build folder. Its
# dependencies come from the binaries (dpkg-shlibdeps), so a Qt or libc of
# another version on the building machine is named as it is.
set(ZN84_MAINTAINER "ZN84-DUZE developers <zn84-duze@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME zn84-duze)
set(CPACK_PACKAGE_VENDOR "ZN84-DUZE developers")
set(CPACK_PACKAGE_CONTACT "${ZN84_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZN84_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and watch a ZN84 engine controller over a serial port")
# The extended description; CPack puts the summary above it and turns it into
# Debian's control-file form.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZN84-DUZE reads every setting of a ZN84 engine controller (throttle
positions, speeds, channels, the temperature and altitude tables),
writes and stores new ones, and shows 25 live values twice a second
while the engine runs. It talks to the controller through a USB serial
adapter or an on-board serial port.

The package holds the dialog (zn84-duze, in the desktop menu), zn84ctl
for backing up, comparing, restoring and monitoring a controller from a
shell or a script, and zn84-sim, a simulated controller for learning the
tool without an engine.

Opening a serial port needs the user to be in the dialout group.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file in Debian's machine-readable form, its licence text
# taken from LICENSE so the two never drift apart.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" zn84_license)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" zn84_license_terms "${zn84_license}")
string(REGEX REPLACE "\n+$" "" zn84_license_terms "${zn84_license_terms}")
string(REGEX REPLACE "\n\n" "\n.\n" zn84_license_terms "${zn84_license_terms}")
string(REGEX REPLACE "\n" "\n " zn84_license_terms "${zn84_license_terms}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${zn84_license}")
set(zn84_copyright_holder "${CMAKE_MATCH_1}")
file(WRITE "${PROJECT_BINARY_DIR}/packaging/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ZN84-DUZE

Files: *
Copyright: ${zn84_copyright_holder}
License: Expat

License: Expat
 ${zn84_license_terms}
")
set(zn84_changelog "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${zn84_changelog}"
  COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${zn84_changelog}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog" VERBATIM)
add_custom_target(zn84_changelog ALL DEPENDS "${zn84_changelog}")
install(FILES "${PROJECT_BINARY_DIR}/packaging/copyright" "${zn84_changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zn84-duze")

# A stripped install (the package, cmake --install --strip) also drops the
# programs' .comment and .note sections, as Debian's dh_strip does: CMake's
# strip keeps the compilers' version strings. This runs after every other
# install rule (it comes last), so the manifest names every installed file;
# only the programs in the bin folder are touched.
install(CODE "set(zn84_strip \"${CMAKE_STRIP}\")
set(zn84_bindir \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      if(file MATCHES "/${zn84_bindir}/[^/]+$")
        execute_process(COMMAND "${zn84_strip}" --remove-section=.comment --remove-section=.note
                                "${file}" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]])

include(CPack)
