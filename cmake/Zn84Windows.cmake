# The Windows side of a program: its icon, the manifest (common controls 6,
# DPI aware, asInvoker) and a version resource. Needs cmake/Zn84Icon.cmake's
# zn84_windows_icon() to have run (the top CMakeLists.txt does).
include_guard(GLOBAL)
enable_language(RC)
set(ZN84_WINDOWS_DIR "${CMAKE_CURRENT_LIST_DIR}/../packaging/windows")

# Icon, manifest and version into `target`.
function(zn84_windows_resources target description)
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  set(ZN84_RC_ICON "${ZN84_APP_ICON_FILE}")
  set(ZN84_RC_MANIFEST "${manifest}")
  set(ZN84_RC_NAME "${target}")
  set(ZN84_RC_DESCRIPTION "${description}")
  # Four numbers, as the version resource wants them: 1.0 gives 1.0.0.0.
  string(REGEX MATCHALL "[0-9]+" numbers "${PROJECT_VERSION}.0.0.0")
  list(SUBLIST numbers 0 4 numbers)
  list(JOIN numbers "." ZN84_RC_VERSION)
  list(JOIN numbers "," ZN84_RC_VERSION_COMMAS)
  configure_file("${ZN84_WINDOWS_DIR}/zn84-duze.manifest" "${manifest}" @ONLY)
  configure_file("${ZN84_WINDOWS_DIR}/zn84-duze.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  if(MSVC)
    # MSVC's linker writes a manifest of its own and merges this one in.
    target_sources(${target} PRIVATE "${manifest}")
  else()
    set_property(SOURCE "${rc}" APPEND PROPERTY COMPILE_DEFINITIONS ZN84_EMBED_MANIFEST)
  endif()
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${ZN84_APP_ICON_FILE}" "${manifest}")
  add_dependencies(${target} zn84_app_icon)
endfunction()
