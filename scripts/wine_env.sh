# shellcheck shell=bash
# Sourced, not run: a throw-away Wine prefix on a virtual X display for the
# Windows tests. Everything it makes lives in one temporary folder and goes,
# with the processes it started, when the sourcing script exits.
#
#   source scripts/wine_env.sh
#   wine_env_start            # prefix, fonts, Managed=N, Xvfb; exports WINEPREFIX, DISPLAY
#   wine_env_map_com 5 /path/to/pty-link
#   wine_env_track $!         # a background process to end on exit
#   "$wine" program.exe
#
# Sets: wine, wineserver (the programs), wine_work (the temporary folder).

# Debian's wine64 package (without its recommends) has no wine on PATH.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine_work=$(mktemp -d "${TMPDIR:-/tmp}/zn84-wine.XXXXXX")
wine_env_pids=()
export WINEPREFIX=$wine_work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Ends a process started by the caller when the script exits.
wine_env_track() { wine_env_pids+=("$@"); }

wine_env_cleanup() {
    local pid
    for pid in "${wine_env_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${wine_env_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
    rm -rf "$wine_work"
}
trap wine_env_cleanup EXIT
trap 'exit 130' INT TERM HUP

# A virtual display for the windows: Xvfb picks a free display number itself
# and writes it to the pipe once it accepts connections, so neither a guessed
# number nor a sleep is needed.
wine_env_xvfb() {
    local fifo=$wine_work/displayfd
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$wine_work/xvfb.log" 2>&1 &
    wine_env_track $!
    local number
    if ! read -r -t 20 number <"$fifo" || [ -z "$number" ]; then
        cat "$wine_work/xvfb.log" >&2
        echo "wine_env: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=:$number
}

# A fresh prefix that draws dialogs as Windows would:
# - the system's TrueType fonts in its Fonts folder: Debian's Wine does not
#   look in /usr/share/fonts and falls back to a bitmap face, which changes
#   every dialog's size;
# - X11 Driver Managed=N: without a window manager, each managed window's
#   close waits about two seconds for a reply that never comes.
wine_env_prefix() {
    "$wine" wineboot -i >"$wine_work/wineboot.log" 2>&1 || {
        cat "$wine_work/wineboot.log" >&2
        return 1
    }
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p "$fonts"
    find /usr/share/fonts -iname '*.ttf' -exec cp -n {} "$fonts/" \; 2>/dev/null || true
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
        >>"$wine_work/wineboot.log" 2>&1
}

wine_env_start() {
    wine_env_xvfb
    wine_env_prefix
}

# COM`number` in the prefix is `device` (a pty link, /dev/null, ...).
wine_env_map_com() {
    ln -sfn "$2" "$WINEPREFIX/dosdevices/com$1"
}

# COM`number` has no device at all.
wine_env_unmap_com() {
    rm -f "$WINEPREFIX/dosdevices/com$1"
}
