#!/usr/bin/env bash
# Cross-builds the Qt-free core and its Win32 link tests with MinGW-w64
# (build-mingw/), and runs them under Wine against zn84-sim: each COM port of
# a throw-away Wine prefix is a link to a simulator with one fault switched
# on, so CreateFileW, the DCB, the time-outs, PurgeComm, WriteFile and
# ReadFile carry real frames. The prefix lives in a temporary folder and goes
# when the script ends. With --bench, the Win32 link benchmark runs after the
# tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 googletest

# The simulator runs natively, and the native icon renderer draws the .ico
# the Windows resources carry; only those two are built.
echo "== build build-wine-sim (zn84-sim, zn84_render_icon)"
cmake -S . -B build-wine-sim -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZN84_BUILD_TESTS=OFF -DZN84_BUILD_BENCH=OFF >/dev/null
cmake --build build-wine-sim -j2 --target zn84-sim zn84_render_icon
mkdir -p build-mingw
build-wine-sim/app/zn84_render_icon --ico build-mingw/zn84-duze.ico 16 20 24 32 40 48 64 256

echo "== build build-mingw (Windows, MinGW-w64)"
cmake -S tests/win32 -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DZN84_APP_ICON="$root/build-mingw/zn84-duze.ico" >/dev/null
cmake --build build-mingw -j2

# shellcheck source=scripts/wine_env.sh
source scripts/wine_env.sh
echo "== Wine prefix $WINEPREFIX"
wine_env_start

# COM number, the environment variable the test reads, the simulator's faults.
setups=(
    "5 ZN84_PORT_GOOD"
    "6 ZN84_PORT_SILENT --silent"
    "7 ZN84_PORT_BAD_BCC --bad-bcc-every 1"
    "8 ZN84_PORT_NOISE --noise 40"
    "9 ZN84_PORT_OVERLONG --overlong 400"
)
for setup in "${setups[@]}"; do
    read -r number variable faults <<<"$setup"
    link=$wine_work/ttyZN84-$number
    # shellcheck disable=SC2086  # the faults are words
    build-wine-sim/sim/zn84-sim --link "$link" $faults >"$wine_work/sim-$number.out" 2>&1 &
    wine_env_track $!
    for _ in $(seq 100); do
        grep -qs device "$wine_work/sim-$number.out" && break
        sleep 0.05
    done
    grep -q device "$wine_work/sim-$number.out" || { cat "$wine_work/sim-$number.out" >&2; exit 1; }
    wine_env_map_com "$number" "$link"
    export "$variable=COM$number"
done
# Opens but has no line settings; COM20 has no device behind it at all.
wine_env_map_com 10 /dev/null
export ZN84_PORT_NOT_SERIAL=COM10
wine_env_unmap_com 20
export ZN84_PORT_MISSING=COM20

echo "== test build-mingw under Wine"
"$wine" build-mingw/windows_resources_tests.exe --gtest_color=no
"$wine" build-mingw/win32_link_tests.exe --gtest_color=no
if [ "${1:-}" = "--bench" ]; then
    echo "== win32_link_bench under Wine"
    "$wine" build-mingw/win32_link_bench.exe 200 5
fi
