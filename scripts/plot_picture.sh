#!/bin/bash
# Makes docs/plot.png, the README's picture of zn84-plot: two zn84ctl monitor
# runs against the simulator with a 45-second pause between them (the pause
# shows as a gap), drawn with --png. Takes about three minutes.
# Usage: scripts/plot_picture.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. scripts/sim_background.sh
start_sim "$build/sim/zn84-sim"
"$build/ctl/zn84ctl" monitor --port "$SIM_DEVICE" --interval 250 --duration 90 --csv "$SIM_DIR/run1.csv"
sleep 45
"$build/ctl/zn84ctl" monitor --port "$SIM_DEVICE" --interval 250 --duration 60 --csv "$SIM_DIR/run2.csv"
"$build/plot/zn84-plot" --png docs/plot.png --size 1100x820 --title "Bench run of the simulator" \
    --columns "Head temperature,Rotation speed,Throttle signal input,Throttle signal output,Current1,Current2,Fuel pressure,Generated electricity,Power consumption,Fuel consumption" \
    "$SIM_DIR/run1.csv" "$SIM_DIR/run2.csv"
