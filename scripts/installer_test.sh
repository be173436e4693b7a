#!/usr/bin/env bash
# Builds the Windows packages (cpack in build-mingw: the NSIS installer and the
# portable zip) and tries them under Wine in a throw-away prefix:
# - the zip holds the two programs, README and licence, and zn84ctl.exe runs
#   from wherever it is unpacked;
# - nothing is signed when no certificate is given; with a throw-away
#   self-signed one (openssl) the programs, the installer and its uninstaller
#   are (osslsigncode verify);
# - a silent install (/S) of the signed installer puts every program, the
#   uninstaller, the Start-menu entries (dialog, user guide, uninstaller) and
#   the Add/Remove Programs entry in place, in the 64-bit Program Files and
#   registry view, and the bin folder on the machine's PATH, so that a new
#   command prompt finds zn84ctl; the installed programs start from there
#   alone (no MinGW runtime DLL beside them);
# - the silent uninstaller takes it all away again (the PATH as it was before,
#   no empty vendor key) and keeps the user's remembered port and safety
#   backups; a PATH too long for the installer to read whole is left as it is;
# - on a virtual display, the installer's pages clicked through with Enter end
#   on "Run ZN84-DUZE", which starts the dialog.
# Prints the installer's and the zip's sizes.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh g++-mingw-w64-x86-64-posix wine64 googletest nsis osslsigncode openssl xdotool
# The builds scripts/wine_test.sh makes (nothing to do after it).
# shellcheck source=scripts/windows_build.sh
source scripts/windows_build.sh
windows_build >/dev/null

# The programs the MinGW build makes, each of which the packages must carry.
expected=(zn84-duze.exe zn84ctl.exe)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# shellcheck source=scripts/wine_env.sh
source scripts/wine_env.sh
work=$wine_work

echo "== packages"
version=$(sed -n 's/^project(ZN84DUZE VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=zn84-duze-$version-win64
installer=build-mingw/$name.exe
zip=build-mingw/$name.zip
rm -f "$installer" "$zip"
(cd build-mingw && env -u ZN84_SIGN_PKCS12 cpack >/dev/null)
for package in "$installer" "$zip"; do
    [ -s "$package" ] || fail "no $package"
    echo "$package: $(stat -c %s "$package") bytes"
done
# (verify's own status aside: it fails on an unsigned file, and grep -q may
# stop reading before it ends.)
unsigned() { { osslsigncode verify -in "$1" 2>&1 || true; } | grep -q '^No signature found'; }
unsigned "$installer" || fail "$installer is signed though no certificate was given"

# The programs the packages carry, as CPack staged them.
staged=build-mingw/_CPack_Packages/win64/NSIS/$name/bin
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
    unsigned "$staged/$program" || fail "$program is signed though no certificate was given"
done

echo "== the zip"
zip_files=$(python3 -c 'import sys, zipfile; print(*sorted(zipfile.ZipFile(sys.argv[1]).namelist()), sep="\n")' "$zip")
want_files=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/bin/" "${programs[@]/#/$name/bin/}" | sort)
[ "$zip_files" = "$want_files" ] || fail "the zip holds: $zip_files"
# README and licence with Windows line ends, for Notepad.
for text in README.txt LICENSE.txt; do
    python3 -c 'import sys, zipfile; t = zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]); sys.exit(b"\n" in t.replace(b"\r\n", b""))' \
        "$zip" "$name/$text" || fail "$text has bare LF line ends"
done

# A throw-away certificate of our own, trusted by nothing but this test.
echo "== signed packages"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=ZN84-DUZE test signer" \
    -keyout "$work/signer.key" -out "$work/signer.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
    -passout pass:throw-away
ZN84_SIGN_PKCS12=$work/signer.p12 ZN84_SIGN_PASSWORD=throw-away \
    cpack --config build-mingw/CPackConfig.cmake -B "$work/signed" >/dev/null
signed() {
    { osslsigncode verify -CAfile "$work/signer.pem" -in "$1" 2>&1 || true; } |
        grep -q 'Signature verification: ok'
}
signed_installer=$work/signed/$name.exe
signed "$signed_installer" || fail "the installer is not signed"
unzipped=$work/unzipped
python3 -m zipfile -e "$work/signed/$name.zip" "$unzipped"
for program in "${programs[@]}"; do
    signed "$unzipped/$name/bin/$program" || fail "$program in the zip is not signed"
done
echo "signed: the installer and, in the zip, ${programs[*]}"

# winemenubuilder would turn the Start-menu entries into desktop files in
# this user's own menu.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" XDG_DATA_HOME=$wine_work/xdg
# No window until the pages are clicked through at the end: the prefix is
# enough, without a display.
wine_env_prefix

echo "== zn84ctl.exe from the unpacked zip"
"$wine" "$unzipped/$name/bin/zn84ctl.exe" --version | grep -q "$version" ||
    fail "zn84ctl.exe does not start from the unpacked zip"

drive=$WINEPREFIX/drive_c
home="$drive/Program Files/ZN84-DUZE"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZN84-DUZE'
vendor_key='HKLM\Software\ZN84-DUZE developers'
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
menu_entries() { find "$drive" -path '*/Start Menu/Programs/ZN84-DUZE/*' -name '*.lnk' 2>/dev/null; }
registered() { "$wine" reg query "$key" >/dev/null 2>&1; }
# The machine's PATH as stored (unexpanded).
machine_path() { "$wine" reg query "$environment" /v Path | tr -d '\r' | sed -n 's/^ *Path *REG_EXPAND_SZ *//p'; }
set_machine_path() { "$wine" reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
path_before=$(machine_path)
[ -n "$path_before" ] || fail "no PATH in the fresh prefix"

# Waits for the uninstaller, which copies itself away, starts the copy and
# returns at once; the copy finishes in the background.
uninstall() {
    "$wine" "$home/Uninstall.exe" /S
    for _ in $(seq 300); do
        [ ! -e "$home" ] && [ -z "$(menu_entries)" ] && ! registered && break
        sleep 0.1
    done
}

echo "== silent install"
"$wine" "$signed_installer" /S
for program in "${programs[@]}"; do
    [ -f "$home/bin/$program" ] || fail "$program not in Program Files"
    signed "$home/bin/$program" || fail "the installed $program is not signed"
done
[ -f "$home/Uninstall.exe" ] || fail "no uninstaller"
signed "$home/Uninstall.exe" || fail "the uninstaller is not signed"
[ ! -e "$drive/Program Files (x86)/ZN84-DUZE" ] || fail "installed into the 32-bit Program Files"
menu_entries | grep -q '/Uninstall.lnk$' || fail "no Start-menu entry for the uninstaller"
menu_entries | grep -q '/ZN84-DUZE user guide.lnk$' || fail "no Start-menu entry for the user guide"
[ -s "$home/README.txt" ] || fail "no README.txt (the user guide) installed"
registered || fail "no Add/Remove Programs entry"
"$wine" reg query "$key" /v UninstallString | grep -q 'Uninstall.exe' ||
    fail "Add/Remove Programs entry has no uninstaller"
menu_entries | grep -q '/ZN84-DUZE.lnk$' || fail "no Start-menu entry for the dialog"
"$wine" reg query "$key" /v DisplayIcon | grep -q 'zn84-duze.exe' ||
    fail "Add/Remove Programs entry without the dialog's icon"
menu_entries | sed "s|^$drive/|  C:/|"

echo "== zn84ctl from a new command prompt"
[ "$(machine_path)" = "$path_before;C:\Program Files\ZN84-DUZE\bin" ] ||
    fail "PATH after installing: $(machine_path)"
# A new session, as after logging on again: Wine reads the environment from
# the registry when its first program starts.
"$wineserver" -k >/dev/null 2>&1 || true
"$wine" wineboot >>"$work/wineboot.log" 2>&1
"$wine" cmd /c 'cd /d C:\ && zn84ctl --version' | grep -q "$version" ||
    fail "a new command prompt does not find zn84ctl"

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
    # A name the system does not know is said to be missing, not probed.
    status=0
    "$wine" "$ctl" ports --probe --only COM20 >"$work/probe.out" 2>&1 || status=$?
    if [ "$status" -ne 3 ] || ! grep -q 'COM20: no such port on this machine' "$work/probe.out"; then
        fail "zn84ctl.exe ports --probe on a missing port (status $status): $(cat "$work/probe.out")"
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
    # The safety copy is a snapshot in the unit's history, its path in
    # Windows' own separators.
    grep -q 'saved in C:\\[^/]*\\zn84\\units\\[^/]*\.toml' "$work/restore.err" ||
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

# What the uninstaller says it keeps: the dialog's remembered port and
# zn84ctl's safety backups.
"$wine" reg add 'HKCU\Software\zn84\zn84-duze' /v port /d COM5 /f >/dev/null
local_appdata=$("$wine" cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')
backups=$("$wine" winepath -u "$local_appdata" | tr -d '\r')/zn84ctl
mkdir -p "$backups"
echo kept >"$backups/kept.toml"

echo "== silent uninstall"
uninstall
[ ! -e "$home" ] || fail "Program Files\\ZN84-DUZE still there after uninstalling"
[ -z "$(menu_entries)" ] || fail "Start-menu entries left after uninstalling"
registered && fail "Add/Remove Programs entry left after uninstalling"
"$wine" reg query "$vendor_key" >/dev/null 2>&1 && fail "$vendor_key left after uninstalling"
[ "$(machine_path)" = "$path_before" ] || fail "PATH after uninstalling: $(machine_path)"
"$wine" reg query 'HKCU\Software\zn84\zn84-duze' /v port >/dev/null 2>&1 ||
    fail "the uninstaller took the remembered port"
[ -f "$backups/kept.toml" ] || fail "the uninstaller took the safety backups"

echo "== a PATH too long to read whole"
# NSIS holds 1023 characters: such a PATH must come through untouched.
long_path=$path_before
while [ ${#long_path} -le 1100 ]; do long_path+=';C:\Tools\a-folder-with-a-long-name'; done
set_machine_path "$long_path"
"$wine" "$signed_installer" /S
[ -f "$home/bin/zn84ctl.exe" ] || fail "no install beside a long PATH"
[ "$(machine_path)" = "$long_path" ] || fail "the installer changed a PATH it cannot hold"
uninstall
[ "$(machine_path)" = "$long_path" ] || fail "the uninstaller changed a PATH it cannot hold"

echo "== the installer's pages, clicked through"
# Enter on each page (Next, I Agree, Next, Install, Finish with "Run
# ZN84-DUZE" ticked) until the dialog's window shows. A new session, with
# the display from its start and the PATH as before.
set_machine_path "$path_before"
"$wineserver" -k >/dev/null 2>&1 || true
wine_env_xvfb
"$wine" "$installer" >"$work/pages.out" 2>&1 &
wine_env_track $!
for _ in $(seq 60); do
    xdotool search --name "^ZN84-DUZE $version\$" >/dev/null 2>&1 && break
    setup=$(xdotool search --name '^ZN84-DUZE Setup' 2>/dev/null | head -n1) || true
    [ -z "$setup" ] || xdotool windowfocus --sync "$setup" key Return 2>/dev/null || true
    sleep 1
done
xdotool search --name "^ZN84-DUZE $version\$" >/dev/null 2>&1 ||
    fail "the finish page's Run ZN84-DUZE did not start the dialog"
echo "installer test passed"
