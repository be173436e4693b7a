#!/usr/bin/env bash
# Builds everything and runs every test three times: a Release build (data log
# off, as shipped; Release so that a build type a user may pick cannot stop
# building unnoticed), an optimised build with debug information and the data
# log built in, and a build under AddressSanitizer +
# UndefinedBehaviorSanitizer with the log on; then the Qt-free part once more
# under ThreadSanitizer. Every build uses two jobs at most: the machine it
# runs on is shared.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# Formatting first: it takes seconds and names the files to fix.
bash scripts/check_format.sh

# A compiler cache, where the machine has one, spares the three builds the
# sources they share; without it everything is compiled as usual.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

run_suite() {
    local dir=$1
    shift
    echo "== build $dir ($*)"
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
    cmake --build "$dir" -j2
    echo "== test $dir"
    # Serial on purpose: several tests check reply windows against the clock.
    ctest --test-dir "$dir" --output-on-failure
}

run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-log -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN84_DATA_LOG=ON -DZN84_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZN84_SANITIZE=ON -DZN84_DATA_LOG=ON -DZN84_BUILD_BENCH=OFF

# zn84ctl probes ports from parallel threads: everything without Qt (the
# core, zn84ctl, zn84-sim and their tests) once more under ThreadSanitizer,
# so that a data race fails here instead of crashing a run in ten. The Qt
# programs, their tests and the benchmarks are left out to keep the stage
# short; a race ends the process that meets it.
TSAN_OPTIONS=halt_on_error=1 \
    run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN84_SANITIZE_THREAD=ON \
    -DZN84_QT_PROGRAMS=OFF -DZN84_BUILD_BENCH=OFF

# The Debian package: built, checked with lintian, installed, tried, removed.
bash scripts/package_test.sh
# The chart page in a real browser (Debian's chromium, headless): PDF text, A4, pixels, no request.
bash scripts/page_test.sh build
# The Win32 serial code, cross-built with MinGW-w64, against zn84-sim under Wine.
bash scripts/wine_test.sh
# The Windows installer: built, installed and uninstalled silently under Wine.
bash scripts/installer_test.sh

# Every fuzz target for 20 s from its seed corpus: a regression in code that
# takes bytes from the controller or the user shows up here.
bash scripts/fuzz.sh 20
