#!/usr/bin/env bash
# Builds the Windows installer (cpack in build-mingw, NSIS) and tries it under
# Wine in a throw-away prefix: a silent install (/S) puts every program, the
# uninstaller, the Start-menu entries and the Add/Remove Programs entry in
# place, in the 64-bit Program Files and registry view; the installed
# programs start from there alone (no MinGW runtime DLL beside them); the
# silent uninstaller takes it all away again. Prints the installer's size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 nsis

# The same two builds scripts/wine_test.sh makes (nothing to do after it):
# the native icon renderer for the .ico, and the MinGW build.
cmake -S . -B build-wine-sim -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZN84_BUILD_TESTS=OFF -DZN84_BUILD_BENCH=OFF >/dev/null
cmake --build build-wine-sim -j2 --target zn84-sim zn84_render_icon >/dev/null
mkdir -p build-mingw
[ -s build-mingw/zn84-duze.ico ] ||
    build-wine-sim/app/zn84_render_icon --ico build-mingw/zn84-duze.ico 16 20 24 32 40 48 64 256
cmake -S tests/win32 -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DZN84_APP_ICON="$root/build-mingw/zn84-duze.ico" >/dev/null
cmake --build build-mingw -j2 >/dev/null

# The programs the MinGW build makes, each of which the installer must carry.
expected=(zn84-duze.exe zn84ctl.exe)

echo "== installer"
version=$(sed -n 's/^project(ZN84DUZE VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=build-mingw/zn84-duze-$version-win64.exe
rm -f "$installer"
(cd build-mingw && cpack >/dev/null)
[ -s "$installer" ] || { echo "no $installer" >&2; exit 1; }
echo "$installer: $(stat -c %s "$installer") bytes"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The programs the installer carries, as CPack staged them.
staged=build-mingw/_CPack_Packages/win64/NSIS/zn84-duze-$version-win64/bin
mapfile -t programs < <(cd "$staged" && ls -- *.exe)
echo "programs: ${programs[*]}"
for program in "${expected[@]}"; do
    [[ " ${programs[*]} " == *" $program "* ]] || fail "the installer does not carry $program"
done
# Statically linked: nothing but Windows' own DLLs.
for program in "${programs[@]}"; do
    if x86_64-w64-mingw32-objdump -p "$staged/$program" |
        grep -iE 'DLL Name: (libstdc\+\+|libgcc|libwinpthread)'; then
        fail "$program needs a MinGW runtime DLL"
    fi
done

# shellcheck source=scripts/wine_env.sh
source scripts/wine_env.sh
work=$wine_work
# winemenubuilder would turn the Start-menu entries into desktop files in
# this user's own menu.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" XDG_DATA_HOME=$wine_work/xdg
# No window is shown: the prefix is enough, without a display.
wine_env_prefix

drive=$WINEPREFIX/drive_c
home="$drive/Program Files/ZN84-DUZE"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZN84-DUZE'
menu_entries() { find "$drive" -path '*/Start Menu/Programs/ZN84-DUZE/*' -name '*.lnk' 2>/dev/null; }
registered() { "$wine" reg query "$key" >/dev/null 2>&1; }

echo "== silent install"
"$wine" "$installer" /S
for program in "${programs[@]}"; do
    [ -f "$home/bin/$program" ] || fail "$program not in Program Files"
done
[ -f "$home/Uninstall.exe" ] || fail "no uninstaller"
[ ! -e "$drive/Program Files (x86)/ZN84-DUZE" ] || fail "installed into the 32-bit Program Files"
menu_entries | grep -q '/Uninstall.lnk$' || fail "no Start-menu entry for the uninstaller"
registered || fail "no Add/Remove Programs entry"
"$wine" reg query "$key" /v UninstallString | grep -q 'Uninstall.exe' ||
    fail "Add/Remove Programs entry has no uninstaller"
if [[ " ${programs[*]} " == *" zn84-duze.exe "* ]]; then
    menu_entries | grep -q '/ZN84-DUZE.lnk$' || fail "no Start-menu entry for the dialog"
    "$wine" reg query "$key" /v DisplayIcon | grep -q 'zn84-duze.exe' ||
        fail "Add/Remove Programs entry without the dialog's icon"
fi
menu_entries | sed "s|^$drive/|  C:/|"

if [[ " ${programs[*]} " == *" zn84ctl.exe "* ]]; then
    echo "== the installed zn84ctl.exe against zn84-sim on COM5"
    ctl=$home/bin/zn84ctl.exe
    "$wine" "$ctl" --version | grep -q "$version" || fail "the installed zn84ctl.exe does not start"
    build-wine-sim/sim/zn84-sim --link "$work/ttyZN84-5" >"$work/sim.out" 2>&1 &
    wine_env_track $!
    for _ in $(seq 100); do
        grep -qs device "$work/sim.out" && break
        sleep 0.05
    done
    wine_env_map_com 5 "$work/ttyZN84-5"
    wine_env_unmap_com 20

    "$wine" "$ctl" read --port COM5 >"$work/read.out" || fail "zn84ctl.exe read"
    grep -q '^throttle_closed_us = 1100' "$work/read.out" || fail "zn84ctl.exe read: $(cat "$work/read.out")"
    "$wine" "$ctl" backup 'C:\backup.toml' --port COM5 || fail "zn84ctl.exe backup"
    grep -q '^# identification: ZN84E' "$drive/backup.toml" || fail "zn84ctl.exe backup: no identification"
    "$wine" "$ctl" diff 'C:\backup.toml' --port COM5 || fail "zn84ctl.exe diff of its own fresh backup"
    status=0
    "$wine" "$ctl" read --port COM20 2>/dev/null || status=$?
    [ "$status" -eq 3 ] || fail "zn84ctl.exe read on a missing port: status $status, not 3"

    # What zn84ctl.exe shows names Windows things: COM ports, folders under
    # %LOCALAPPDATA% with backslashes, a port as it was typed, the system's
    # own words for an error.
    "$wine" "$ctl" --help >"$work/help.out"
    grep -q 'COM1, COM2' "$work/help.out" || fail "zn84ctl.exe --help: no COM port names"
    "$wine" "$ctl" ports --help >>"$work/help.out"
    "$wine" "$ctl" restore --help >>"$work/help.out"
    grep -qF '%LOCALAPPDATA%\zn84ctl\SERIAL-TIME.toml' "$work/help.out" ||
        fail "zn84ctl.exe restore --help: no %LOCALAPPDATA%\zn84ctl\ folder"
    if grep -E '/dev|~/|\.local' "$work/help.out"; then fail "zn84ctl.exe --help names Linux paths"; fi
    grep -qx '# zn84ctl backup of the unit on COM5' "$drive/backup.toml" ||
        fail "zn84ctl.exe backup: $(head -1 "$drive/backup.toml")"
    "$wine" "$ctl" info --port COM20 2>"$work/missing.err" || true
    grep -q '^zn84ctl: cannot open the port: Open Err1; COM20: ' "$work/missing.err" ||
        fail "zn84ctl.exe on a missing port: $(cat "$work/missing.err")"
    "$wine" "$ctl" ports --probe --only COM20 >"$work/probe.out"
    if ! grep -q '^COM20.*cannot open: [A-Za-z]' "$work/probe.out" || grep -q 'system error' "$work/probe.out"; then
        fail "zn84ctl.exe ports --probe on a missing port: $(cat "$work/probe.out")"
    fi
    build-wine-sim/sim/zn84-sim --link "$work/ttyZN84-6" --silent >"$work/sim-6.out" 2>&1 &
    wine_env_track $!
    for _ in $(seq 100); do
        grep -qs device "$work/sim-6.out" && break
        sleep 0.05
    done
    wine_env_map_com 6 "$work/ttyZN84-6"
    "$wine" "$ctl" info --port COM6 2>"$work/silent.err" || true
    grep -q 'no answer within 1 s on COM6;' "$work/silent.err" ||
        fail "zn84ctl.exe on a silent unit: $(cat "$work/silent.err")"
    "$wine" "$ctl" restore 'C:\backup.toml' --port COM5 --yes 2>"$work/restore.err" ||
        fail "zn84ctl.exe restore: $(cat "$work/restore.err")"
    grep -q 'saved in C:\\[^/]*\\zn84ctl\\[^/]*\.toml' "$work/restore.err" ||
        fail "zn84ctl.exe restore: the safety backup's path: $(cat "$work/restore.err")"

    # Notepad's files: "UTF-8 with BOM" and CRLF is read; "Unicode"
    # (UTF-16) is refused naming its encoding.
    { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$drive/backup.toml"; } >"$drive/notepad.toml"
    "$wine" "$ctl" diff 'C:\notepad.toml' --port COM5 2>"$work/bom.err" ||
        fail "zn84ctl.exe diff of a UTF-8 file with BOM: $(cat "$work/bom.err")"
    iconv -f UTF-8 -t UTF-16 "$drive/notepad.toml" >"$drive/unicode.toml"
    status=0
    "$wine" "$ctl" diff 'C:\unicode.toml' --port COM5 2>"$work/utf16.err" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q 'the file is UTF-16' "$work/utf16.err"; then
        fail "zn84ctl.exe diff of a UTF-16 file: status $status; $(cat "$work/utf16.err")"
    fi

    # Ctrl+C (Wine turns SIGINT into the console's CTRL_C_EVENT) ends
    # monitoring with status 0 and every CSV row whole.
    "$wine" "$ctl" monitor --port COM5 --csv 'C:\monitor.csv' 2>"$work/monitor.err" &
    monitor=$!
    for _ in $(seq 100); do
        [ "$(wc -l 2>/dev/null <"$drive/monitor.csv" || echo 0)" -ge 3 ] && break
        sleep 0.1
    done
    kill -INT "$monitor"
    status=0
    wait "$monitor" || status=$?
    [ "$status" -eq 0 ] || fail "zn84ctl.exe monitor after Ctrl+C: status $status; $(cat "$work/monitor.err")"
    [ -z "$(tail -c 1 "$drive/monitor.csv")" ] || fail "monitor.csv ends mid-row"
    awk -F, 'NR == 1 { n = NF } NF != n { exit 1 }' "$drive/monitor.csv" ||
        fail "monitor.csv has a row cut short"
    [ "$(wc -l <"$drive/monitor.csv")" -ge 3 ] || fail "monitor.csv: no samples"
    # A UTF-8 byte order mark, so that a spreadsheet program shows "°C".
    [ "$(head -c 3 "$drive/monitor.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
        fail "monitor.csv does not begin with a UTF-8 byte order mark"
fi

echo "== silent uninstall"
# The uninstaller copies itself away, starts the copy and returns at once;
# the copy finishes in the background.
"$wine" "$home/Uninstall.exe" /S
for _ in $(seq 300); do
    [ ! -e "$home" ] && [ -z "$(menu_entries)" ] && ! registered && break
    sleep 0.1
done
[ ! -e "$home" ] || fail "Program Files\\ZN84-DUZE still there after uninstalling"
[ -z "$(menu_entries)" ] || fail "Start-menu entries left after uninstalling"
registered && fail "Add/Remove Programs entry left after uninstalling"
echo "installer test passed"
