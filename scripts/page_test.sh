#!/bin/bash
# Looks at zn84ctl's chart page in a real browser (Debian's chromium,
# headless): printed to PDF, pdftotext finds the heading, every chart's
# title and its values' names and units; in a screenshot the line steps
# where the log's step is; and the page asks for nothing beyond its file
# (chromium's net log holds no request the page made). Then the same for a
# service record made by zn84ctl report from a history that zn84ctl filled
# against zn84-sim, with a test run in it: the PDF shows the serial number,
# every setting's name and value, PASS/FAIL and the settings checksum.
# Usage: scripts/page_test.sh [BUILD_DIR]   (default build; needs zn84ctl,
# zn84-sim and tests/pages/record_test_run built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zn84ctl="$build/ctl/zn84ctl"
bash scripts/deps.sh chromium poppler-utils

source scripts/sim_background.sh
work=$(mktemp -d)
trap 'stop_sims; rm -rf "$work"' EXIT
fail() { echo "page_test: $*" >&2; exit 1; }

# Requests a page made carry the file's own site in their isolation key;
# the browser's own (updates, accounts) do not.
no_requests() {  # NET_LOG
    python3 - "$1" <<'PY'
import json, sys
log = json.load(open(sys.argv[1]))
start = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
made = [e["params"]["url"] for e in log["events"]
        if e["type"] == start and "file://" in e["params"].get("network_isolation_key", "")
        and not e["params"]["url"].startswith(("file:", "data:", "about:"))]
assert not made, f"the page asked for {made}"
PY
}

# Ten minutes at a row a second: the head temperature steps from 20 to 90 °C
# at 10:05:00, 300 s into the run; the speed holds 3000 rpm with one spike.
{
    printf 'time,Head temperature [\xc2\xb0C],Rotation speed [rpm]\r\n'
    for s in $(seq 0 599); do
        printf '2026-12-12T10:%02d:%02d.000+01:00,%d,%d\r\n' $((s / 60)) $((s % 60)) \
            $((s < 300 ? 20 : 90)) $((s == 450 ? 7000 : 3000))
    done
} > "$work/step.csv"
"$zn84ctl" chart "$work/step.csv" -o "$work/page.html" --title "Chart check <1>" > /dev/null

# Nothing in the source points elsewhere.
if grep -nE '<script|<link|<img|<iframe|<object|src=|href=|url\(|@import' "$work/page.html"; then
    fail "the page refers to something outside itself"
fi

browser() {  # URL, then chromium's own options
    local url=$1
    shift
    timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$(mktemp -d -p "$work")" "$@" "$url" > "$work/chromium.out" 2>&1 ||
        { cat "$work/chromium.out" >&2; fail "chromium failed on $url"; }
}

# The printed page: its texts, and one A4 sheet per chart.
browser "file://$work/page.html" --no-pdf-header-footer --print-to-pdf="$work/page.pdf"
pdftotext -layout "$work/page.pdf" "$work/page.txt"
for text in "Chart check <1>" "Temperatures" "Head temperature (°C)" "Speeds" \
    "Rotation speed (rpm)" "step.csv" "600 rows" "10:00"; do
    grep -qF -- "$text" "$work/page.txt" || fail "the PDF has no \"$text\""
done
pages=$(pdfinfo "$work/page.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || fail "the PDF has $pages pages, not one per chart (2)"
pdfinfo "$work/page.pdf" | grep -q 'Page size:.*(A4)' || fail "the PDF is not A4"

# The screenshot, with a net log of every request the browser made.
browser "file://$work/page.html" --window-size=1000,700 --hide-scrollbars \
    --screenshot="$work/page.png" --log-net-log="$work/net.json" --net-log-capture-mode=Default
[ -n "${PAGE_TEST_KEEP:-}" ] && cp "$work/page.png" "$work/page.pdf" "$PAGE_TEST_KEEP/"

python3 - "$work/page.png" <<'PY'
import struct, sys, zlib

def read_png(path):
    """Width, height and rows of RGB(A) pixels of an 8-bit, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected PNG form"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows

w, h, rows = read_png(sys.argv[1])
# The first chart's line is the first colour, #1f77b4.
blue = [(x, y) for y in range(h) for x in range(w)
        if sum(abs(p - q) for p, q in zip(rows[y][x], (0x1f, 0x77, 0xb4))) < 60]
assert blue, "no line of the first chart's colour in the screenshot"
# The line's two levels are the rows with most of its colour; the legend's
# short sample above them is left out.
count = {}
for _, y in blue:
    count[y] = count.get(y, 0) + 1
levels = [y for y, n in count.items() if n > 100]
assert levels, "no level stretch of the line"
blue = [(x, y) for x, y in blue if min(levels) - 3 <= y <= max(levels) + 3]
xs = [x for x, y in blue if y in levels]
left, right = min(xs), max(xs)
# The line spans the run: 0 s at its left end, 599 s at its right.
expected = left + (right - left) * 300 / 599
column = {}
for x, y in blue:
    column.setdefault(x, []).append(y)
step = max(column, key=lambda x: max(column[x]) - min(column[x]))
assert abs(step - expected) <= 3, f"the step is drawn at x={step}, the data put it at {expected:.0f}"
low_side = [y for x, y in blue if x < step - 4]
high_side = [y for x, y in blue if x > step + 4]
assert low_side and high_side and max(low_side) - min(low_side) <= 4 and max(high_side) - min(high_side) <= 4, \
    "the line is not level on each side of the step"
assert min(low_side) > max(high_side) + 100, "the line does not rise at the step"
print(f"page_test: the step at x={step} (expected {expected:.0f}), "
      f"levels at y={sum(low_side)//len(low_side)} and {sum(high_side)//len(high_side)}")
PY
no_requests "$work/net.json" || fail "the chart page made a request"
echo "page_test: no request left the chart page"

# The service record: a unit read by zn84ctl on zn84-sim, a failing test
# run against a profile kept in its history, then a setting written.
start_sim "$build/sim/zn84-sim" --serial 00412783
history="$work/history"
ctl() { "$zn84ctl" --history "$history" "$@"; }
ctl read --port "$SIM_DEVICE" > /dev/null
printf 'idling_speed_rpm = 2900\n' > "$work/profile.toml"
"$build/tests/pages/record_test_run" "$history" 00412783 fail "$work/profile.toml" > /dev/null
# A change after the run: marked against the snapshot before.
ctl write idling_speed_rpm=3000 --yes --port "$SIM_DEVICE" > /dev/null
ctl read --no-history --port "$SIM_DEVICE" > "$work/settings.toml"
ctl report 00412783 -o "$work/record.html" > /dev/null
checksum=$(ctl info --port "$SIM_DEVICE" | sed -n 's/^settings checksum: //p')
[ -n "$checksum" ] || fail "info prints no settings checksum"
if grep -nE '<script|<link|<img|<iframe|<object|src=|href=|url\(|@import' "$work/record.html"; then
    fail "the record refers to something outside itself"
fi
browser "file://$work/record.html" --no-pdf-header-footer --print-to-pdf="$work/record.pdf"
pdfinfo "$work/record.pdf" | grep -q 'Page size:.*(A4)' || fail "the record's PDF is not A4"
pdftotext "$work/record.pdf" "$work/record.txt"
# Table cells wrap where the sheet ends them: compared without blanks.
python3 - "$work/record.txt" "$work/settings.toml" "$checksum" <<'PY' || fail "the record's PDF lacks texts"
import re, sys
text = re.sub(r"\s+", "", open(sys.argv[1], encoding="utf-8").read())
wanted = ["00412783", "Settingschecksum:" + sys.argv[3], "Result:FAIL", "PASS", "FAIL",
          "Firstfailingstep:throttleidle1200", "differs:profile2900", "changed,was2800"]
for line in open(sys.argv[2], encoding="utf-8"):
    m = re.match(r"(\w+) = (.*?)  # (.*)", line.rstrip("\n"))
    if m:  # the dialog's name of the setting, its key and its value
        wanted += [re.split(r" \(|: ", m.group(3))[0], m.group(1), m.group(2)]
missing = [w for w in wanted if re.sub(r"\s+", "", w) not in text]
assert not missing, f"not in the PDF: {missing}"
print(f"page_test: the record's PDF shows {len(wanted)} texts: serial, settings, results, checksum")
PY
browser "file://$work/record.html" --window-size=1000,1400 --hide-scrollbars \
    --screenshot="$work/record.png" --log-net-log="$work/record-net.json" \
    --net-log-capture-mode=Default
[ -s "$work/record.png" ] || fail "no screenshot of the record"
[ -n "${PAGE_TEST_KEEP:-}" ] && cp "$work/record.png" "$work/record.pdf" "$PAGE_TEST_KEEP/"
no_requests "$work/record-net.json" || fail "the record made a request"
echo "page_test: no request left the record"
echo "page_test: OK"
