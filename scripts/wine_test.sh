#!/usr/bin/env bash
# Cross-builds the Windows programs (zn84-duze.exe, zn84ctl.exe) and their
# tests with MinGW-w64 (build-mingw/, the top-level project with
# cmake/mingw-w64-x86_64.cmake), and runs them under Wine on a virtual
# display against zn84-sim: each COM port of a throw-away Wine prefix is a
# link to a simulator with one fault switched on, so CreateFileW, the DCB,
# the time-outs, PurgeComm, WriteFile and ReadFile carry real frames; then a
# second program drives the real dialog through the window system. The
# prefix lives in a temporary folder and goes when the script ends. With
# --bench, the Win32 link benchmark and the dialog's CPU while monitoring
# run after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 googletest
# shellcheck source=scripts/windows_build.sh
source scripts/windows_build.sh
windows_build
# The dialog once more with the data log switched on (as build-log is on
# Linux); only the program, for the driver's data-log test. It takes the icon
# build-mingw drew.
windows_configure build-mingw-log -DZN84_DATA_LOG=ON -DZN84_BUILD_TESTS=OFF \
    -DZN84_APP_ICON="$root/build-mingw/zn84-duze.ico"
cmake --build build-mingw-log -j2 --target zn84-duze

# shellcheck source=scripts/wine_env.sh
source scripts/wine_env.sh
echo "== Wine prefix $WINEPREFIX"
wine_env_start

# COM number, the environment variable the test reads, the simulator's faults.
setups=(
    "5 ZN84_PORT_GOOD --verbose"
    "6 ZN84_PORT_SILENT --silent"
    "7 ZN84_PORT_BAD_BCC --bad-bcc-every 1"
    "8 ZN84_PORT_NOISE --noise 40"
    "9 ZN84_PORT_OVERLONG --overlong 400"
    "11 ZN84_PORT_HANGUP --hangup-after 5"
    "12 ZN84_PORT_HISTORY --serial 00770001"
)
for setup in "${setups[@]}"; do
    read -r number variable faults <<<"$setup"
    link=$wine_work/ttyZN84-$number
    # shellcheck disable=SC2086  # the faults are words
    build-wine-sim/sim/zn84-sim --link "$link" $faults >"$wine_work/sim-$number.out" 2>&1 &
    wine_env_track $!
    for _ in $(seq 100); do
        grep -qs device "$wine_work/sim-$number.out" && break
        sleep 0.05
    done
    grep -q device "$wine_work/sim-$number.out" || { cat "$wine_work/sim-$number.out" >&2; exit 1; }
    wine_env_map_com "$number" "$link"
    export "$variable=COM$number"
done
# Opens but has no line settings; COM20 has no device behind it at all.
wine_env_map_com 10 /dev/null
export ZN84_PORT_NOT_SERIAL=COM10
wine_env_unmap_com 20
export ZN84_PORT_MISSING=COM20

echo "== test build-mingw under Wine"
tests=build-mingw/tests/win32
"$wine" $tests/windows_resources_tests.exe --gtest_color=no
"$wine" $tests/win32_link_tests.exe --gtest_color=no
"$wine" $tests/win32_dialog_tests.exe --gtest_color=no
# zn84ctl.exe's port list: with no port listed at all it says what to
# check; then a port only the classic list names, entered as a driver would
# (Wine lists there only what it found at start-up), is listed and probed.
# A name nothing knows is said to be missing.
ctl_exe=build-mingw/ctl/zn84ctl.exe
# ctl_expect STATUS PATTERN ARGS...: runs zn84ctl.exe ARGS; fails unless it
# ends with STATUS and its output matches PATTERN.
ctl_expect() {
    local want=$1 expect=$2 status=0
    shift 2
    "$wine" "$ctl_exe" "$@" >"$wine_work/ctl.out" 2>&1 || status=$?
    if [ "$status" -ne "$want" ] || ! grep -q "$expect" "$wine_work/ctl.out"; then
        echo "zn84ctl.exe $* (status $status, expected $want and /$expect/):" >&2
        cat "$wine_work/ctl.out" >&2
        exit 1
    fi
}
# The key is volatile: its values go, the key stays (reg add cannot make it).
"$wine" reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /va /f >/dev/null 2>&1 || true
ctl_expect 3 'no serial port found: .*Device Manager' ports
"$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Serial4' /d COM5 /f >/dev/null 2>&1
ctl_expect 0 '^COM5'$'\t''.*ZN84E  V107' ports --probe
ctl_expect 3 'COM30: no such port' ports --only COM30
export ZN84_PORT_LISTED=COM5
# The units' history under Windows, on a unit of its own: read and write
# keep snapshots in %LOCALAPPDATA%\zn84\units\SERIAL\, history lists them
# with what changed, and restore takes the first back by SERIAL@TIME.
ctl_expect 0 'idling_speed_rpm = 2800' read --port COM12
ctl_expect 0 'stored and verified' write idling_speed_rpm=3000 --store --note bench --port COM12
ctl_expect 0 '^00770001  ZN84E .* 2.\{0,1\}$' history
ctl_expect 0 'write (after) .*: bench' history 00770001
grep -q '^    changed: idling_speed_rpm' "$wine_work/ctl.out" || { cat "$wine_work/ctl.out" >&2; exit 1; }
first=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/zn84/units/00770001/*-read-*.toml)
first_time=$(grep -m1 '^# time: ' "$first" | cut -c9-)
ctl_expect 0 'restored 16 settings' restore "00770001@$first_time" --yes --port COM12
ctl_expect 0 'restore (after)' history 00770001
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# zn84ctl.exe chart: a monitor CSV to a page with its charts; a file that is
# no log is named with its line, and no page is written.
printf 'time,Head temperature [\xc2\xb0C],Rotation speed [rpm]\r\n' >"$wine_work/run.csv"
for s in 0 1 2; do
    printf '2026-12-12T10:00:0%d.000+01:00,%d,3000\r\n' "$s" $((20 + s)) >>"$wine_work/run.csv"
done
printf 'hello\n' >"$wine_work/notes.txt"
ctl_expect 0 'drew 3 rows' chart "$(windows_path "$wine_work/run.csv")" -o "$(windows_path "$wine_work/run.html")"
grep -q '<h2>Speeds</h2>' "$wine_work/run.html" || { echo "zn84ctl.exe chart: no Speeds chart" >&2; exit 1; }
ctl_expect 2 'notes.txt:1: not a monitor log' chart "$(windows_path "$wine_work/notes.txt")" \
    -o "$(windows_path "$wine_work/notes.html")"
[ ! -e "$wine_work/notes.html" ] || { echo "zn84ctl.exe chart wrote a page of no log" >&2; exit 1; }
# zn84ctl.exe report: the service record of the unit on COM12 from its
# history, then after a READ there; the checksum it prints holds the unit
# (info prints the same one), until a write changes it.
ctl_expect 0 'wrote the service record of unit 00770001' report 00770001 \
    -o "$(windows_path "$wine_work/record.html")"
ctl_expect 0 'never tested' report --port COM12 -o "$(windows_path "$wine_work/record.html")" --force
ctl_expect 0 'settings checksum: ' info --port COM12
checksum=$(sed -n 's/^settings checksum: \([0-9a-f-]*\).*/\1/p' "$wine_work/ctl.out")
grep -q "Settings checksum: $checksum" "$wine_work/record.html" ||
    { echo "zn84ctl.exe report: not the checksum info prints ($checksum)" >&2; exit 1; }
ctl_expect 0 'the same as' diff --checksum "$checksum" --port COM12
ctl_expect 0 'stored and verified' write idling_speed_rpm=3100 --store --port COM12
ctl_expect 1 "differs from $checksum" diff --checksum "$checksum" --port COM12
ctl_expect 2 'has no history' report 99999999 -o "$(windows_path "$wine_work/none.html")"
# The real dialog, driven from a second program; the good simulator's log
# shows what it sent. The units' snapshots go to a folder of the run's own,
# which the driver looks into after READ.
mkdir -p "$wine_work/history"
ZN84_DUZE_EXE=$(windows_path "$root/build-mingw/win32/zn84-duze.exe") \
    ZN84_DUZE_LOG_EXE=$(windows_path "$root/build-mingw-log/win32/zn84-duze.exe") \
    ZN84_SIM_LOG=$(windows_path "$wine_work/sim-5.out") \
    ZN84_HISTORY=$(windows_path "$wine_work/history") \
    "$wine" $tests/dialog_driver_tests.exe --gtest_color=no
# A profile from a Windows editor (CRLF) applied to COM5: the plan first,
# --dry-run sending no write, then the write; the throttle position it
# names stays the unit's, as the profile names no unit.
printf 'idling_speed_rpm = 2900\r\nthrottle_open_us = 1950\r\n' >"$wine_work/profile.toml"
profile=$(windows_path "$wine_work/profile.toml")
ctl_expect 1 '^1 to change, 0 unchanged, 1 held back' apply "$profile" --port COM5 --dry-run
ctl_expect 0 'applied 1 setting to ZN84E V107 00412783, stored and verified; 1 held back' \
    apply "$profile" --port COM5 --no-backup
ctl_expect 0 '^0 to change, 1 unchanged, 1 held back' apply "$profile" --port COM5 --dry-run
# A bench test plan on COM5, its profile found beside it (CRLF, Windows'
# separators): every step passes; a limit the unit cannot meet is a FAIL
# naming the monitor step, status 8, and the throttle is handed back.
printf 'profile = "profile.toml"\r\n[[step]]\r\nverify = "profile"\r\n[[step]]\r\nthrottle = "idle"\r\nvalue = 1200\r\n[[step]]\r\nmonitor = 1.5\r\nlimits.supply_V = { min = 11.0, max = 15.0 }\r\n[[step]]\r\nthrottle = "return"\r\n[[step]]\r\ntotals = "not-backwards"\r\n' \
    >"$wine_work/plan.toml"
ctl_expect 0 '^PASS' test "$(windows_path "$wine_work/plan.toml")" --port COM5
sed 's/min = 11.0, max = 15.0/min = 1.0, max = 5.0/' "$wine_work/plan.toml" >"$wine_work/low.toml"
ctl_expect 8 'throttle return (the plan.s throttle handed back) PASS' \
    test "$(windows_path "$wine_work/low.toml")" --port COM5
grep -q '^FAIL: monitor 1.5 s' "$wine_work/ctl.out" || { cat "$wine_work/ctl.out" >&2; exit 1; }
# --all: a child zn84ctl.exe per unit, its result in the summary.
ctl_expect 0 '^COM5  00412783  PASS    -' test "$(windows_path "$wine_work/plan.toml")" --all --only COM5
# --report: with --all a service record per unit, named by its serial
# number, and the bench's summary page linking each.
ctl_expect 0 '^COM12  00770001  PASS    -' test "$(windows_path "$wine_work/plan.toml")" --all \
    --only COM5 --only COM12 --report "$(windows_path "$wine_work/records")"
for page in 00412783.html 00770001.html; do
    grep -q "href=\"$page\"" "$wine_work/records/index.html" &&
        grep -q 'Last test run: PASS' "$wine_work/records/$page" ||
        { echo "zn84ctl.exe test --report: no record $page, or not linked" >&2; exit 1; }
done
if [ "${1:-}" = "--bench" ]; then
    echo "== win32_link_bench under Wine"
    "$wine" $tests/win32_link_bench.exe 200 5
    echo "== the dialog's CPU while monitoring a minute, under Wine"
    # CPU clock ticks (user + system) of a Linux process, from /proc.
    cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
    ZN84_DUZE_EXE=$(windows_path "$root/build-mingw/win32/zn84-duze.exe") \
        ZN84_SIM_LOG=$(windows_path "$wine_work/sim-5.out") \
        "$wine" $tests/dialog_driver_tests.exe --gtest_color=no --gtest_also_run_disabled_tests \
        --gtest_filter='*OpenAndClose*:*MonitorCpu*:*ExitEnds*' >"$wine_work/cpu.out" 2>&1 &
    driver=$!
    wine_env_track "$driver"
    # Gives up if the driver ends first (its output then says why).
    wait_for() {
        until grep -qs "$1" "$wine_work/cpu.out"; do
            kill -0 "$driver" 2>/dev/null || { cat "$wine_work/cpu.out"; return 1; }
            sleep 0.1
        done
    }
    # The process of this prefix, not another one's.
    in_prefix() { grep -qsz "^WINEPREFIX=$WINEPREFIX\$" "/proc/$1/environ"; }
    wait_for "monitor running"
    for pid in $(pgrep -f 'zn84-duze\.exe'); do in_prefix "$pid" && dialog=$pid; done
    for pid in $(pgrep wineserver); do in_prefix "$pid" && server=$pid; done
    dialog_start=$(cpu_ticks "$dialog") server_start=$(cpu_ticks "$server")
    wait_for "monitor stopping"
    hz=$(getconf CLK_TCK)
    echo "zn84-duze.exe: $(( ($(cpu_ticks "$dialog") - dialog_start) * 1000 / hz )) ms of CPU in 60 s;" \
        "wineserver: $(( ($(cpu_ticks "$server") - server_start) * 1000 / hz )) ms"
    wait "$driver"
    grep -q PASSED "$wine_work/cpu.out" || { cat "$wine_work/cpu.out"; exit 1; }
fi
