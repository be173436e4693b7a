# The programs' icon, drawn by zn84_render_icon from the artwork the Qt
# dialog shows (app/app_icon.cpp), never kept as a binary file.
include_guard(GLOBAL)
get_filename_component(zn84_icon_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The renderer: the artwork and Qt Gui, nothing else. Defined here for the
# native Qt build (app/CMakeLists.txt) and for the host build a Windows build
# makes of it (packaging/icon/CMakeLists.txt). The caller has found Qt6 Gui.
function(zn84_add_icon_renderer)
  add_executable(zn84_render_icon "${zn84_icon_root}/packaging/render_icon.cpp"
                                  "${zn84_icon_root}/app/app_icon.cpp")
  target_include_directories(zn84_render_icon PRIVATE "${zn84_icon_root}")
  target_link_libraries(zn84_render_icon PRIVATE Qt6::Gui zn84_warnings)
endfunction()

# The .ico the Windows programs carry: ZN84_APP_ICON_FILE, made by the target
# zn84_app_icon (cmake/Zn84Windows.cmake depends on both). Qt has no MinGW
# build on Debian, so the renderer is built for the machine the build runs
# on, from packaging/icon as a project of its own (needs Qt6 Gui there,
# as the Linux build does). A build that has an .ico already (a second build
# folder, a machine without Qt) names it in ZN84_APP_ICON instead.
set(ZN84_APP_ICON "" CACHE FILEPATH
    "A ready .ico for the Windows programs; empty: drawn by a host build of zn84_render_icon")
set(ZN84_ICON_SIZES 16 20 24 32 40 48 64 256)

function(zn84_windows_icon)
  if(ZN84_APP_ICON)
    set(ZN84_APP_ICON_FILE "${ZN84_APP_ICON}" PARENT_SCOPE)
    add_custom_target(zn84_app_icon)
    return()
  endif()
  include(ExternalProject)
  set(renderer_dir "${CMAKE_BINARY_DIR}/icon-renderer")
  set(renderer "${renderer_dir}/zn84_render_icon")
  set(host_args -DCMAKE_BUILD_TYPE=Release)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND host_args "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  # No toolchain file is passed on: the host's own compiler builds it.
  ExternalProject_Add(zn84_icon_renderer
    SOURCE_DIR "${zn84_icon_root}/packaging/icon"
    BINARY_DIR "${renderer_dir}"
    CMAKE_ARGS ${host_args}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON  # the artwork's sources live outside its folder
    BUILD_BYPRODUCTS "${renderer}")
  set(ico "${CMAKE_BINARY_DIR}/zn84-duze.ico")
  add_custom_command(OUTPUT "${ico}"
    COMMAND "${renderer}" --ico "${ico}" ${ZN84_ICON_SIZES}
    DEPENDS zn84_icon_renderer "${renderer}" VERBATIM)
  add_custom_target(zn84_app_icon DEPENDS "${ico}")
  set(ZN84_APP_ICON_FILE "${ico}" PARENT_SCOPE)
endfunction()
