#!/usr/bin/env bash
# Builds the project, starts the controller simulator with its device linked at
# /tmp/ttyZN84, and runs the tool against it.
# ZN84_DATA_LOG=ON bash scripts/run.sh builds the tool with the CSV data log
# (in build-log/, the log files beside build-log/app/zn84-duze).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
build=build
log=${ZN84_DATA_LOG:-OFF}
[ "$log" = "ON" ] && build=build-log
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZN84_DATA_LOG="$log" >/dev/null
cmake --build "$build"

port=/tmp/ttyZN84
tool=$build/app/zn84-duze

if [ ! -x "$tool" ]; then
    echo "The simulator's device will be linked at $port."
    echo "Send it frames from another terminal (see README), stop it with Ctrl+C."
    exec "$build"/sim/zn84-sim --link "$port" --verbose
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No desktop session found (DISPLAY is not set). Run it inside one, or on a" >&2
    echo "virtual screen with:  xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi

source scripts/sim_background.sh
start_sim "$build"/sim/zn84-sim --link "$port"
echo "Simulator running on $SIM_DEVICE."
echo "In the tool's port box, type:  $port   and press Open."
"$tool"
