#!/bin/bash
# Makes the bench's pictures for the guides: docs/record.png (the service
# record of a unit after the example plan ran on it) and docs/chart.png
# (zn84ctl chart of a minute's monitor CSV), both against the simulator and
# drawn by Debian's chromium as a technician's browser shows them, and
# docs/test-run.txt, what `zn84ctl test` prints for that run.
# Takes about a minute and a half.
# Usage: scripts/bench_pictures.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/deps.sh chromium
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target zn84ctl zn84-sim
zn84ctl="$build/ctl/zn84ctl"

. scripts/sim_background.sh
start_sim "$build/sim/zn84-sim"
history="$SIM_DIR/history"
# The example plan passes against a fresh simulator; its output is the
# guide's example, with the simulator's device named as a technician's
# adapter would be.
"$zn84ctl" --history "$history" test examples/bench-test.toml --port "$SIM_DEVICE" |
    sed "s|$SIM_DEVICE|/dev/ttyUSB0|g" >docs/test-run.txt
"$zn84ctl" --history "$history" report --port "$SIM_DEVICE" -o "$SIM_DIR/record.html"
"$zn84ctl" monitor --port "$SIM_DEVICE" --interval 500 --duration 60 --csv "$SIM_DIR/run.csv"
"$zn84ctl" chart "$SIM_DIR/run.csv" -o "$SIM_DIR/chart.html" --title "A minute of the simulator"

shoot() {  # PAGE PNG HEIGHT
    timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$(mktemp -d -p "$SIM_DIR")" --hide-scrollbars \
        --window-size="900,$3" --screenshot="$2" "file://$1" >/dev/null 2>&1
}
shoot "$SIM_DIR/record.html" docs/record.png 1800
shoot "$SIM_DIR/chart.html" docs/chart.png 1300
echo "wrote docs/test-run.txt, docs/record.png and docs/chart.png"
