# The Windows installer, zn84-duze-<version>-win64.exe: `cpack` in the MinGW
# build folder runs Debian's makensis (package nsis) on CPack's NSIS script.
# It installs every program of this build that has an install rule into
# Program Files\ZN84-DUZE\bin, puts the dialog in the Start menu, and
# registers an uninstaller under Add/Remove Programs with the dialog's icon.
# Include it after the programs' own CMakeLists.
#   ZN84_ROOT      the repository's top folder
#   ZN84_APP_ICON  the .ico drawn by the native zn84_render_icon (optional)
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME zn84-duze)
set(CPACK_PACKAGE_VENDOR "ZN84-DUZE developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Set up and watch a ZN84 engine controller over a serial port")
set(CPACK_PACKAGE_FILE_NAME "zn84-duze-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ZN84-DUZE")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZN84-DUZE")
set(CPACK_RESOURCE_FILE_LICENSE "${ZN84_ROOT}/LICENSE")
# MinGW's strip: a RelWithDebInfo program carries megabytes of debug data.
set(CPACK_STRIP_FILES ON)

set(CPACK_NSIS_EXECUTABLE "${ZN84_ROOT}/packaging/windows/makensis-amd64")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "ZN84-DUZE")
set(CPACK_NSIS_DISPLAY_NAME "ZN84-DUZE ${PROJECT_VERSION}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# A second install replaces the first (silently with /S) instead of leaving
# two entries in Add/Remove Programs.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
if(TARGET zn84-duze)
  # Start-menu entry for the dialog; its icon for Add/Remove Programs.
  set(CPACK_PACKAGE_EXECUTABLES zn84-duze "ZN84-DUZE")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\zn84-duze.exe")
endif()
if(ZN84_APP_ICON)
  set(CPACK_NSIS_MUI_ICON "${ZN84_APP_ICON}")
  set(CPACK_NSIS_MUI_UNIICON "${ZN84_APP_ICON}")
endif()

include(CPack)
