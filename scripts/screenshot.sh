#!/usr/bin/env bash
# Renders the main dialog into docs/dialog.png (as it starts) and
# docs/monitoring.png (after Open, READ and two seconds of monitoring the
# simulator), on a virtual X server with its default fonts, as a user's
# desktop draws it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The tree and build type of scripts/test.sh's first build, so neither
# rebuilds the other's objects.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target dialog_screenshot zn84-sim

unset QT_QPA_PLATFORM
xvfb-run -a build/tools/dialog_screenshot docs/dialog.png

source scripts/sim_background.sh
start_sim build/sim/zn84-sim
xvfb-run -a build/tools/dialog_screenshot docs/monitoring.png "$SIM_DEVICE"
echo "wrote docs/dialog.png and docs/monitoring.png"
