# Sourced by the scripts that need simulators in the background; the one way
# they start zn84-sim.
#
# Sourcing makes SIM_DIR, a folder of this run's own (a device link put there
# is seen by no other run), and sets an EXIT trap that calls stop_sims. A
# script with an EXIT trap of its own sets it after sourcing this and calls
# stop_sims from it.
#
# start_sim ZN84_SIM [ARGS...] starts the simulator with ARGS (e.g. --link
# "$SIM_DIR/ttyZN84", faults), waits until it names the device it serves and
# sets SIM_DEVICE to it and SIM_PID to its process; a simulator that names no
# device within 10 s ends the script with its output. Call it once per
# simulator.
#
# stop_sims stops every simulator started here, by its process id, waits for
# each, and removes SIM_DIR with its links and output files.
SIM_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zn84-sim.XXXXXX")
SIM_PIDS=()
SIM_DEVICE=
SIM_PID=

stop_sims() {
    local pid
    for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${SIM_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    SIM_PIDS=()
    rm -rf "$SIM_DIR"
}
trap stop_sims EXIT
# Ctrl+C or a hang-up ends the script through its EXIT trap as well.
trap 'exit 130' INT TERM HUP

start_sim() {
    local program=$1
    shift
    local out="$SIM_DIR/sim-${#SIM_PIDS[@]}.out"
    "$program" "$@" >"$out" 2>&1 &
    SIM_PID=$!
    SIM_PIDS+=("$SIM_PID")
    SIM_DEVICE=
    for _ in $(seq 200); do
        # Its first line on stdout: "zn84-sim: device /dev/pts/N".
        SIM_DEVICE=$(sed -n 's/^zn84-sim: device //p' "$out" | head -n1)
        [ -n "$SIM_DEVICE" ] && return 0
        kill -0 "$SIM_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "zn84-sim did not start ($program $*):" >&2
    cat "$out" >&2
    exit 1
}
