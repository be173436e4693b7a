#!/usr/bin/env bash
# Builds the tool and the controller simulator, starts the simulator on a
# device link of this run's own, and starts the tool with that link already in
# its port box: press Open, then READ. The simulator and its link go when the
# tool ends (Exit or Escape). Two runs at once do not meet.
# ZN84_DATA_LOG=ON bash scripts/run.sh builds the tool with the CSV data log
# (in build-log/, the log files beside build-log/app/zn84-duze).
# bash scripts/run.sh --ctl builds the command-line tool zn84ctl (and the
# simulator) into build/ and says how to try it; no desktop is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--ctl" ]; then
    bash scripts/deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --target zn84ctl zn84-sim
    echo "Built build/ctl/zn84ctl. Try it on the simulator:"
    echo "  build/sim/zn84-sim &        # prints its device, e.g. /dev/pts/3"
    echo "  build/ctl/zn84ctl --port /dev/pts/3 info"
    exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No desktop session found (DISPLAY is not set). Run it inside one, or on a" >&2
    echo "virtual screen with:  xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi

bash scripts/deps.sh
build=build
log=${ZN84_DATA_LOG:-OFF}
[ "$log" = "ON" ] && build=build-log
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN84_DATA_LOG="$log" >/dev/null
# Only what this run starts; scripts/test.sh builds the tests and benchmarks.
cmake --build "$build" --target zn84-duze zn84-sim

source scripts/sim_background.sh
link="$SIM_DIR/ttyZN84"
start_sim "$build"/sim/zn84-sim --link "$link"
echo "Simulator running on $SIM_DEVICE, linked at $link."
echo "That link is in the tool's port box: press Open, then READ."
"$build"/app/zn84-duze --port "$link"
