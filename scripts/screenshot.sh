#!/usr/bin/env bash
# Renders the main dialog into docs/dialog.png (as it starts) and
# docs/monitoring.png (after Open, READ and two seconds of monitoring the
# simulator). Qt's offscreen platform: no display needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dialog_screenshot zn84-sim

export QT_QPA_PLATFORM=offscreen
build/tools/dialog_screenshot docs/dialog.png

sim_out=$(mktemp)
build/sim/zn84-sim >"$sim_out" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
for _ in $(seq 100); do
    grep -q "device" "$sim_out" && break
    sleep 0.05
done
build/tools/dialog_screenshot docs/monitoring.png "$(head -n1 "$sim_out" | awk '{print $NF}')"
echo "wrote docs/dialog.png and docs/monitoring.png"
