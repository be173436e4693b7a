# The Windows packages, made by `cpack` in the MinGW build folder:
#   zn84-duze-<version>-win64.exe  the installer (Debian's makensis on CPack's
#       NSIS script and packaging/windows/zn84-duze.nsh): Program Files\
#       ZN84-DUZE\bin, the bin folder on the machine's PATH (zn84ctl in every
#       new command prompt), the dialog and the user guide in the Start menu,
#       an uninstaller under Add/Remove Programs with the dialog's icon;
#   zn84-duze-<version>-win64.zip  the same files to unpack anywhere and run
#       from there (the dialog keeps its remembered port in the registry).
# The programs, the installer and its uninstaller are signed when a
# certificate is given (cmake/Zn84Sign.cmake). Included last by the top
# CMakeLists.txt, after every program's install rule.
set(ZN84_USER_GUIDE "${PROJECT_SOURCE_DIR}/README.md" CACHE FILEPATH
    "The user guide the Windows packages carry as text and the Start menu opens")

# A text file for Windows users: Notepad's line ends, .txt so that a double
# click opens it. Made at configure time (re-run when the source changes).
function(zn84_install_windows_text source name)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${PROJECT_BINARY_DIR}/windows-text/${name}" "${text}")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  install(FILES "${PROJECT_BINARY_DIR}/windows-text/${name}" DESTINATION .)
endfunction()
zn84_install_windows_text("${PROJECT_SOURCE_DIR}/README.md" README.txt)
zn84_install_windows_text("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt)
get_filename_component(zn84_guide "${ZN84_USER_GUIDE}" ABSOLUTE)
if(zn84_guide STREQUAL "${PROJECT_SOURCE_DIR}/README.md")
  set(zn84_guide_file README.txt)
else()
  set(zn84_guide_file user-guide.txt)
  zn84_install_windows_text("${zn84_guide}" ${zn84_guide_file})
endif()

set(CPACK_GENERATOR NSIS ZIP)
# The values below reach the NSIS script as they are written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME zn84-duze)
set(CPACK_PACKAGE_VENDOR "ZN84-DUZE developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Set up and watch a ZN84 engine controller over a serial port")
set(CPACK_PACKAGE_FILE_NAME "zn84-duze-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ZN84-DUZE")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZN84-DUZE")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# MinGW's strip: a RelWithDebInfo program carries megabytes of debug data.
set(CPACK_STRIP_FILES ON)
# Signs the staged programs before either package takes them.
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/Zn84Sign.cmake")

set(CPACK_NSIS_EXECUTABLE "${PROJECT_SOURCE_DIR}/packaging/windows/makensis-amd64")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "ZN84-DUZE")
set(CPACK_NSIS_DISPLAY_NAME "ZN84-DUZE ${PROJECT_VERSION}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# A second install replaces the first (silently with /S) instead of leaving
# two entries in Add/Remove Programs.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# CPack's own PATH option page is off: its code writes back a PATH it could
# not read whole. zn84-duze.nsh does it with the length checked.
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
set(CPACK_PACKAGE_EXECUTABLES zn84-duze "ZN84-DUZE")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\zn84-duze.exe")
set(CPACK_NSIS_MUI_ICON "${ZN84_APP_ICON_FILE}")
set(CPACK_NSIS_MUI_UNIICON "${ZN84_APP_ICON_FILE}")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN zn84-duze.exe)
set(CPACK_NSIS_MENU_LINKS "${zn84_guide_file}" "ZN84-DUZE user guide")
set(zn84_sign_command
    "\"${CMAKE_COMMAND}\" -DZN84_SIGN_FILE=\"%1\" -P \"${PROJECT_SOURCE_DIR}/cmake/Zn84Sign.cmake\"")
set(CPACK_NSIS_DEFINES "
  !define ZN84_VERSION \"${PROJECT_VERSION}\"
  !define ZN84_VENDOR_KEY \"${CPACK_PACKAGE_VENDOR}\"
  !define ZN84_SIGN_COMMAND '${zn84_sign_command}'
  !include \"${PROJECT_SOURCE_DIR}/packaging/windows/zn84-duze.nsh\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call Zn84AddBinToPath")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  Call un.Zn84RemoveBinFromPath
  DetailPrint \"Kept: the remembered serial port (HKCU\\Software\\zn84\\zn84-duze) and zn84ctl's safety backups (%LOCALAPPDATA%\\zn84ctl)\"")

include(CPack)
