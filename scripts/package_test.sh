#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, in build-pkg/), checks it
# with lintian (no errors, every hardening feature, no unneeded sections),
# installs it on this machine with dpkg -i, checks what a technician meets
# (each program starts and names the project's version, zn84ctl talks to
# zn84-sim, the menu entry, the metainfo, the icons, the man pages: free of
# lint and in agreement with --help), and removes it again.
# Root steps go through sudo when not run as root, as in deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh lintian desktop-file-utils appstream dpkg-dev man-db mandoc binutils

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

if dpkg-query -W -f='${Status}' zn84-duze 2>/dev/null | grep -q "installed"; then
    echo "package test: zn84-duze is already installed here; it installs and removes the" >&2
    echo "package, so remove that one first (sudo dpkg -P zn84-duze)." >&2
    exit 1
fi

echo "== build build-pkg"
deb=$(bash scripts/package.sh)
echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
# The version as typed in project(): every other place takes it from there.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-pkg/CMakeCache.txt)

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

echo "== version $version"
# The package takes it; the release notes (changelog, metainfo) are written
# by hand, so their newest entry is checked against it.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-parsechangelog -l packaging/changelog -S Version)" = "$version" ] ||
    fail "packaging/changelog's newest entry is not $version"
for metainfo in packaging/*.metainfo.xml; do
    newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
    [ "$newest" = "$version" ] || fail "$metainfo: newest release $newest, not $version"
done

echo "== lintian"
# Errors fail the test, and so do the tags of a program built without
# Debian's hardening flags or stripped the way CMake strips (keeping the
# compilers' .comment); the others are shown for the record.
lintian --fail-on error -I --pedantic "$deb" >"$root/build-pkg/lintian.txt" 2>&1 || fail "lintian errors"
grep -v 'running with root privileges' "$root/build-pkg/lintian.txt" || echo "(no tags)"
if grep -E ' (hardening-[a-z-]+|binary-has-unneeded-section) ' "$root/build-pkg/lintian.txt"; then
    fail "lintian: hardening or unneeded-section tags"
fi
# lintian does not look for the stack protector: each program calls
# __stack_chk_fail from at least one protected function.
unpacked=$root/build-pkg/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
    readelf --dyn-syms --wide "$program" | grep -q ' __stack_chk_fail' ||
        fail "$(basename "$program"): no stack protector"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zn84-pkg.XXXXXX")
source scripts/sim_background.sh
installed=0
cleanup() {
    stop_sims
    if [ "$installed" -eq 1 ]; then
        $sudo dpkg -P zn84-duze >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== dpkg -i"
installed=1
$sudo dpkg -i "$deb" | tee "$work/dpkg.out"
grep -q 'dialout' "$work/dpkg.out" || fail "no dialout note after install"
mapfile -t files < <(dpkg -L zn84-duze)

echo "== --version"
check_version() {
    local want=$1
    shift
    local got
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" 2>&1) || fail "$* exited with $?"
    [ "$got" = "$want" ] || fail "$*: '$got', not '$want'"
}
check_version "ZN84-DUZE $version" /usr/bin/zn84-duze --version
check_version "zn84ctl $version" /usr/bin/zn84ctl --version
check_version "zn84-sim $version" /usr/bin/zn84-sim --version
check_version "zn84-plot $version" /usr/bin/zn84-plot --version

echo "== zn84ctl against zn84-sim, both installed"
start_sim /usr/bin/zn84-sim --link "$SIM_DIR/ttyZN84"
reply=$(/usr/bin/zn84ctl send vr --port "$SIM_DIR/ttyZN84" 2>&1) || fail "zn84ctl send vr: exit $?"
grep -q 'V107' <<<"$reply" || fail "zn84ctl send vr: no V107 in '$reply'"
echo "$reply"

echo "== menu entries and metainfo"
mkdir -m 700 "$work/run"
for program in zn84-duze zn84-plot; do
    desktop=/usr/share/applications/$program.desktop
    desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
    appstreamcli validate --no-net --pedantic /usr/share/metainfo/$program.metainfo.xml ||
        fail "appstreamcli validate"
    # Without the field codes (%F): started with no file, as from the menu.
    exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuU]//g')
    [ -x "/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
    # What the menu runs starts the dialog: on a virtual screen, still up after
    # five seconds (timeout's 124), having said nothing.
    status=0
    env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run" xvfb-run -a timeout 5 $exec_line >"$work/dialog.out" 2>&1 ||
        status=$?
    [ "$status" -eq 124 ] && [ ! -s "$work/dialog.out" ] ||
        fail "Exec=$exec_line ended with $status: $(cat "$work/dialog.out")"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16 24 32 48 64 128 256; do
        png=/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
        # Width and height are the PNG header's bytes 16..23.
        dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "-")' "$png" 2>/dev/null) ||
            dims=missing
        [ "$dims" = "$size $size" ] || fail "$png: $dims"
    done
done

echo "== man pages"
for program in zn84-duze zn84ctl zn84-sim zn84-plot; do
    page=/usr/share/man/man1/$program.1.gz
    printf '%s\n' "${files[@]}" | grep -qx "$page" || { fail "no man page $page"; continue; }
    text=$(MANWIDTH=100 man --warnings -l "$page" 2>"$work/man.err") || fail "man -l $page"
    [ -s "$work/man.err" ] && fail "man -l $page: $(cat "$work/man.err")"
    # mandoc's lint, from warnings up (its style notes are shown, not failed).
    zcat "$page" >"$work/page.1"
    lint=$(mandoc -Tlint -Wwarning "$work/page.1" 2>&1) || true
    [ -z "$lint" ] || fail "mandoc -Tlint $page: $lint"
    mandoc -Tlint -Wstyle "$work/page.1" 2>&1 | sed "s|$work/page.1|$page|" || true
    # The title line names the project's version.
    head -n3 "$work/page.1" | grep -q "^\.TH .* \"[^\"]* $version\"" || fail "$page: no version $version on its .TH line"
    # whatis and apropos find a page by the first word of its NAME line.
    named=$(awk '/^NAME/ { getline; print $1; exit }' <<<"$text")
    [ "$named" = "$program" ] || fail "$page: NAME line names '$named', not $program"
    # Every option --help names is in the page: a page kept by hand
    # (zn84ctl's) cannot fall behind the program unnoticed.
    helps=("$(/usr/bin/$program --help 2>&1)")
    if [ "$program" = zn84ctl ]; then
        for sub in $(/usr/bin/zn84ctl --help | awk '/^Subcommands:/{on=1; next} on && /^  [a-z]/{print $1}'); do
            grep -qw -- "$sub" <<<"$text" || fail "$page does not describe '$sub'"
            helps+=("$(/usr/bin/zn84ctl "$sub" --help 2>&1)")
        done
    fi
    for option in $(printf '%s\n' "${helps[@]}" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$text" || fail "$page does not mention $option"
    done
done

echo "== dpkg -P"
stop_sims
$sudo dpkg -P zn84-duze >/dev/null
installed=0
for f in "${files[@]}"; do
    [ -f "$f" ] && fail "$f is still there after removal"
done
dpkg-query -W zn84-duze >/dev/null 2>&1 && fail "zn84-duze still known to dpkg"

[ "$failed" -eq 0 ] && echo "package test: passed"
exit "$failed"
