# Helpers for the install rules each program keeps beside its own target.
# Man pages are installed gzipped (as Debian and every man-db read them), the
# icon is rendered from the artwork the dialog draws, never kept as a binary.
include(GNUInstallDirs)

find_program(ZN84_HELP2MAN help2man)
find_program(ZN84_GZIP gzip)

# The date on the pages' title lines, in the ISO form man readers parse
# (help2man writes "December 2026", which mandoc cannot). CMake takes it from
# SOURCE_DATE_EPOCH when that is set, so a package build can pin it to its
# changelog's date and give the same bytes every time.
string(TIMESTAMP ZN84_MAN_DATE "%Y-%m-%d" UTC)

# Installs a hand-written page (roff source kept beside its program). The
# page names the version as @ZN84_VERSION@, filled in here.
function(zn84_install_man_page source)
  get_filename_component(name "${source}" NAME)
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(packed "${page}.gz")
  configure_file("${source}" "${page}" @ONLY)
  # -n: no name or time stamp inside, so the same source gives the same bytes.
  add_custom_command(OUTPUT "${packed}"
    COMMAND "${ZN84_GZIP}" -9nc "${page}" > "${packed}"
    DEPENDS "${page}" VERBATIM)
  add_custom_target("man_${name}" ALL DEPENDS "${packed}")
  install(FILES "${packed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()

# A page made from the program's own --help and --version, so the two cannot
# disagree. `extra` is a help2man include file: the NAME line and the
# sections --help has no room for.
function(zn84_man_page_from_help target extra)
  if(WIN32)
    return()  # no man on Windows; --help is the manual there
  endif()
  if(NOT ZN84_HELP2MAN)
    message(WARNING "help2man not found: no man page for ${target} (see scripts/deps.sh)")
    return()
  endif()
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${target}.1")
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
            "${ZN84_HELP2MAN}" --no-info --no-discard-stderr --section=1
            "--include=${extra}" "--output=${page}" "$<TARGET_FILE:${target}>"
    # The title line's date ("December 2026") becomes ZN84_MAN_DATE.
    COMMAND sed -i "2s/\"[A-Z][a-z]* [0-9]*\"/\"${ZN84_MAN_DATE}\"/" "${page}"
    COMMAND "${ZN84_GZIP}" -9nf "${page}"
    DEPENDS ${target} "${extra}" VERBATIM)
  add_custom_target("man_${target}" ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()

# The desktop side of a graphical program: its menu entry, AppStream
# metainfo and icon at the hicolor theme's usual sizes. `icon_target` is the
# executable that renders the icon.
function(zn84_install_desktop_files target icon_target desktop_file metainfo_file)
  if(WIN32)
    return()  # Windows takes the icon from the .exe (cmake/Zn84Windows.cmake)
  endif()
  set(sizes 16 24 32 48 64 128 256)
  set(icons "${CMAKE_CURRENT_BINARY_DIR}/icons")
  set(pngs)
  foreach(size IN LISTS sizes)
    list(APPEND pngs "${icons}/${size}x${size}/apps/${target}.png")
  endforeach()
  add_custom_command(OUTPUT ${pngs}
    COMMAND "${icon_target}" "${icons}" "${target}" ${sizes}
    DEPENDS ${icon_target} VERBATIM)
  add_custom_target("icons_${target}" ALL DEPENDS ${pngs})
  install(DIRECTORY "${icons}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
  install(FILES "${desktop_file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${metainfo_file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
endfunction()
