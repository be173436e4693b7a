# shellcheck shell=bash
# Sourced, not run: the builds scripts/wine_test.sh and scripts/installer_test.sh
# share (the second finds nothing left to do after the first).
#   build-wine-sim  zn84-sim for Linux, the controller the Windows programs
#                   talk to under Wine
#   build-mingw     the top-level project cross-built with MinGW-w64: both
#                   programs, their tests and, through cpack, the installer and
#                   the zip; it builds the icon renderer for this machine on
#                   the way (cmake/Zn84Icon.cmake)
# Expects to run in the repository's top folder.

# ccache, where the machine has one, spares a rebuild the unchanged sources.
windows_launcher=()
command -v ccache >/dev/null 2>&1 && windows_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Configures DIR as a MinGW build of the top-level project, with ARGS added.
windows_configure() {
    local dir=$1
    shift
    # A folder left by the former project of its own under tests/win32 is
    # configured afresh.
    if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/tests/win32$' "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${windows_launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
}

windows_build() {
    echo "== build build-wine-sim (zn84-sim)"
    cmake -S . -B build-wine-sim -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${windows_launcher[@]}" \
        -DZN84_QT_PROGRAMS=OFF -DZN84_BUILD_TESTS=OFF -DZN84_BUILD_BENCH=OFF >/dev/null
    cmake --build build-wine-sim -j2 --target zn84-sim
    echo "== build build-mingw (Windows, MinGW-w64)"
    windows_configure build-mingw
    cmake --build build-mingw -j2
}
