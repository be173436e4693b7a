# Sourced by the scripts that need a simulator in the background.
# Sourcing makes SIM_DIR, a folder of this run's own (a device link put there
# is seen by no other run), removed with everything in it when the script
# exits. start_sim ZN84_SIM [ARGS...] starts the simulator, stops it when the
# script exits, and sets SIM_DEVICE to the device it serves once it has named
# it.
SIM_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zn84-sim.XXXXXX")
sim_pid=
stop_sim() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$SIM_DIR"
}
trap stop_sim EXIT
# Ctrl+C or a hang-up ends the script through its EXIT trap as well.
trap 'exit 130' INT TERM HUP

start_sim() {
    local program=$1
    shift
    local out="$SIM_DIR/sim.out"
    "$program" "$@" >"$out" 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do
        grep -q "device" "$out" && break
        sleep 0.05
    done
    SIM_DEVICE=$(head -n1 "$out" | awk '{print $NF}')
    if [ -z "$SIM_DEVICE" ]; then
        echo "zn84-sim did not start:" >&2
        cat "$out" >&2
        exit 1
    fi
}
