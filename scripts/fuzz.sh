#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz/ with clang (build-fuzz/) and
# runs each for SECONDS, starting from a copy of its seed corpus, with the
# protocol dictionary. One line per target: executions, speed, coverage
# (libFuzzer's cov and ft) and findings. Exits 1 on any finding (crash,
# sanitizer report, leak, time-out, out of memory, failed check); the input
# that caused it stays in build-fuzz/findings/<target>/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]             (default 60 s, all)
#   bash scripts/fuzz.sh --coverage [SECONDS] [TARGET...]
#
# With FUZZ_RUNS=N in the environment each target also stops after N
# executions, for long runs that must reach a count on a busy machine.
#
# --coverage also builds the targets for clang's source-based coverage
# (build-fuzz-cov/) and reports the lines each target's corpus reaches in
# the code it is there to test. With SECONDS 0 it measures the corpora the
# last run left in build-fuzz/runs/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

coverage=0
if [ "${1:-}" = "--coverage" ]; then
    coverage=1
    shift
fi
seconds=${1:-60}
[ $# -gt 0 ] && shift
case $seconds in
    '' | *[!0-9]*) echo "usage: $0 [--coverage] [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

all_targets=(receive_reply monitor_record monitor_tick text_rules codecs settings_sequence port_name sim_frames
             settings_file log_reader chart_page plan test_run)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# Longest input per target: a reply of ten times the largest store, or a
# READ and a Save with every reply, fit in 4 KiB.
declare -A max_len=(
    [receive_reply]=4096 [monitor_record]=512 [monitor_tick]=4096 [text_rules]=512
    [codecs]=16 [settings_sequence]=4096 [port_name]=256 [sim_frames]=4096
    [settings_file]=4096 [log_reader]=8192 [chart_page]=8192 [plan]=4096 [test_run]=8192
)
# The code each target is there to test, for the coverage figure: source
# files, and where a file also holds code the target has no business
# reaching, the functions (a regular expression over their names).
declare -A cov_files=(
    [receive_reply]="link/exchange.cpp"
    [monitor_record]="monitor/monitor_record.cpp"
    [monitor_tick]="monitor/monitor_poll.cpp"
    [text_rules]="settings/text_rules.cpp"
    [codecs]="link/codecs.cpp"
    [settings_sequence]="settings/read_settings.cpp settings/setting_writes.cpp settings/store_commands.cpp"
    [port_name]="link/comm_port.cpp platform/serial_port_posix.cpp"
    [sim_frames]="sim/frame_reader.cpp sim/controller_model.cpp"
    [settings_file]="settings/settings_file.cpp"
    [log_reader]="plot/core/log_reader.cpp"
    [chart_page]="pages/html_text.cpp pages/svg_chart.cpp pages/log_charts.cpp pages/html_page.cpp"
    [plan]="plans/test_plan.cpp"
    [test_run]="plans/test_run.cpp"
)
declare -A cov_functions=(
    [port_name]="PortNameFromBoxText|DeviceNameForPort|ParseComNumber"
)

for t in "${targets[@]}"; do
    if [ -z "${max_len[$t]:-}" ]; then
        echo "unknown target '$t'; the targets are: ${all_targets[*]}" >&2
        exit 2
    fi
done

bash scripts/deps.sh

build() {
    local dir=$1
    shift
    echo "== build $dir"
    cmake -S tests/fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
    cmake --build "$dir" -j2 -- "${targets[@]/#/fuzz_}"
}

build build-fuzz -DZN84_FUZZ_COVERAGE=OFF

failed=0
if [ "$seconds" -gt 0 ]; then
    printf '%-18s %12s %9s %7s %7s  %s\n' target executions exec/s cov ft findings
    for t in "${targets[@]}"; do
        work=build-fuzz/runs/$t
        findings=build-fuzz/findings/$t
        rm -rf "$work" "$findings"
        mkdir -p "$work/corpus" "$findings"
        cp tests/fuzz/corpus/"$t"/* "$work/corpus/" 2>/dev/null || true
        status=0
        runs=()
        [ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
        # Leaks are findings too (ASan's leak check runs at every exit).
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            "build-fuzz/fuzz_$t" -dict=tests/fuzz/zn84.dict -max_len="${max_len[$t]}" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
            -artifact_prefix="$findings/" "${runs[@]}" "$work/corpus" >"$work/log" 2>&1 || status=$?
        executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
        cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
        ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
        found=$(find "$findings" -type f | wc -l)
        result="none"
        if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
            failed=1
            result="FOUND (exit $status): $(find "$findings" -type f | head -3 | tr '\n' ' ')log $work/log"
        fi
        printf '%-18s %12s %9s %7s %7s  %s\n' "$t" "${executions:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "$result"
    done
fi

if [ "$coverage" -eq 1 ]; then
    build build-fuzz-cov -DZN84_FUZZ_COVERAGE=ON
    printf '\n%-18s %7s %7s %7s  %s\n' target lines missed covered "code measured"
    for t in "${targets[@]}"; do
        corpus=build-fuzz/runs/$t/corpus
        [ -d "$corpus" ] || corpus=tests/fuzz/corpus/$t
        profile=build-fuzz-cov/profile/$t
        rm -rf "$profile"
        mkdir -p "$profile"
        LLVM_PROFILE_FILE="$root/$profile/%p.profraw" "build-fuzz-cov/fuzz_$t" -runs=0 \
            -max_len="${max_len[$t]}" "$corpus" >"$profile/log" 2>&1 ||
            { echo "$t: the corpus did not run through the coverage build ($profile/log)"; failed=1; continue; }
        llvm-profdata merge -sparse "$profile"/*.profraw -o "$profile/merged.profdata"
        files=()
        for f in ${cov_files[$t]}; do files+=("$root/$f"); done
        # Sums the Lines and Missed Lines columns over the functions that
        # count (the report names them mangled, so a name is one field:
        # Name Regions Miss Cover Lines Miss Cover ...).
        llvm-cov report "build-fuzz-cov/fuzz_$t" -instr-profile="$profile/merged.profdata" \
            -show-functions "${files[@]}" >"$profile/report.txt"
        read -r lines missed < <(awk -v pattern="${cov_functions[$t]:-.}" '
            NF >= 7 && $4 ~ /%$/ && $1 != "TOTAL" && $1 ~ pattern { lines += $5; missed += $6 }
            END { print lines + 0, missed + 0 }' "$profile/report.txt")
        percent=$(awk -v l="$lines" -v m="$missed" 'BEGIN { printf "%.1f%%", l ? 100 * (l - m) / l : 0 }')
        what="${cov_files[$t]}"
        [ -n "${cov_functions[$t]:-}" ] && what="$what (${cov_functions[$t]})"
        printf '%-18s %7s %7s %7s  %s\n' "$t" "$lines" "$missed" "$percent" "$what"
    done
    echo "(per-function tables: build-fuzz-cov/profile/<target>/report.txt)"
fi

exit "$failed"
