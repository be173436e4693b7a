# Sourced by the scripts that need a simulator in the background.
# start_sim ZN84_SIM [ARGS...] starts it, stops it when the script exits, and
# sets SIM_DEVICE to the device it serves once it has named it.
start_sim() {
    local program=$1
    shift
    sim_out=$(mktemp)
    "$program" "$@" >"$sim_out" 2>&1 &
    sim_pid=$!
    trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
    for _ in $(seq 100); do
        grep -q "device" "$sim_out" && break
        sleep 0.05
    done
    SIM_DEVICE=$(head -n1 "$sim_out" | awk '{print $NF}')
    if [ -z "$SIM_DEVICE" ]; then
        echo "zn84-sim did not start:" >&2
        cat "$sim_out" >&2
        exit 1
    fi
}
