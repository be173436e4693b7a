#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder above it.

The layers of docs/architecture.md, lowest first; a folder includes its own
headers and those of the folders below it, never of one above:

    platform < link < res < settings < history < monitor < plans < plot/core
    < pages < dialog < front ends

(res, settings and monitor share a row on the page; inside it they link in
this order, so an include the other way would make a circle; history, the
units' snapshots on disk, sits on settings/ so that the dialog layer and
zn84ctl both record into it; plot/core and pages, the charts and pages a
person reads, need nothing of dialog/; plans, the bench test plans and the limits on
live values, sit on the settings and the monitor). The front ends (app, win32, ctl,
plot) use the core but not each other. The simulator uses platform/ and
nothing of the link layer but link/frame.h; its live-value switches
(sim/live_switches.*) name values by the monitor field table. No folder but the Qt
front ends (app, plot's window, tools) includes a Qt header; plot/core is Qt
free. Comments are ignored, so a header named in one does not count.

    python3 scripts/check_layers.py [--self-test] [ROOT]
"""
import os
import re
import subprocess
import sys
import tempfile

CORE = ["platform", "link", "res", "settings", "history", "monitor", "plans", "plot/core", "pages", "dialog"]
FRONT_ENDS = ["app", "win32", "ctl", "plot"]
QT_FOLDERS = {"app", "plot", "tools"}  # plot/core excepted below
# Generated headers every folder may include (the version).
GENERATED = {"zn84"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def strip_comments(text):
    """The text with every comment blanked (line breaks kept, so line numbers
    stay right); string and character literals are left whole."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "plot" and len(parts) > 2 and parts[1] == "core":
        return "plot/core"
    return parts[0]


def fault(folder, header, quoted, path=""):
    """Why `folder` (file `path`) may not include `header`, or None."""
    if not quoted:
        if re.match(r"Q[A-Za-z]", header) and not (folder in QT_FOLDERS):
            return "a Qt header outside the Qt front ends"
        return None
    if "/" not in header:
        return None  # beside the including file
    target = folder_of(header)
    if target in ("tests", "tools", "bench"):
        return "tests and tools sit above everything"
    if target in GENERATED:
        return None
    if target == folder:
        return None
    if folder == "plot/core" and target == "plot":
        return "plot/core is below zn84-plot's window"
    if folder == "plot" and target == "plot/core":
        return None
    if folder == "sim":
        if target == "platform" or header == "link/frame.h":
            return None
        if os.path.basename(path).startswith("live_switches.") and header == "monitor/monitor_record.h":
            return None
        return "the simulator uses platform/ and link/frame.h only"
    if target in FRONT_ENDS:
        return "a front end's header"
    if target not in CORE:
        return None
    if folder in CORE:
        if CORE.index(target) > CORE.index(folder):
            return f"{target}/ is above {folder}/"
        return None
    return None


def check(root):
    files = subprocess.run(["git", "-C", root, "ls-files", "--", "*.cpp", "*.h"],
                           capture_output=True, text=True, check=True).stdout.split()
    checked = set(CORE + FRONT_ENDS + ["sim"])
    problems = []
    for path in files:
        folder = folder_of(path)
        if folder.split("/")[0] not in checked:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            code = strip_comments(f.read())
        for m in INCLUDE.finditer(code):
            header = m.group(2)
            why = fault(folder, header, m.group(1) == '"', path)
            if why:
                line = code.count("\n", 0, m.start()) + 1
                closing = ">" if m.group(1) == "<" else '"'
                problems.append(f"{path}:{line}: #include {m.group(1)}{header}{closing}: {why}")
    return problems


def self_test():
    """The check finds what it must and nothing else, on a tree of its own."""
    cases = {
        "link/up.cpp": ('#include "settings/catalogue.h"\n', True),
        "settings/cycle.cpp": ('#include "monitor/monitor_record.h"\n', True),
        "settings/history.cpp": ('#include "history/unit_history.h"\n', True),
        "dialog/qt.cpp": ("#include <QString>\n", True),
        "monitor/front.cpp": ('  #  include "win32/wide_text.h"\n', True),
        "sim/codec.cpp": ('#include "link/codecs.h"\n', True),
        "app/other_front.cpp": ('#include "ctl/session.h"\n', True),
        "plot/core/window.cpp": ('#include "plot/plot_window.h"\n', True),
        "dialog/down.cpp": ('#include "settings/catalogue.h"\n#include "platform/clock.h"\n#include <vector>\n', False),
        "sim/frame.cpp": ('#include "link/frame.h"\n#include "zn84/version.h"\n', False),
        "plot/core/reader.cpp": ('#include "plot/core/x.h"\n#include "zn84/version.h"\n#include "monitor/a.h"\n', False),
        "ctl/fixture.cpp": ('#include "tests/support/pty_pair.h"\n', True),
        "link/commented.cpp": ('// #include "settings/catalogue.h"\n/* #include "dialog/x.h"\n'
                               '#include "app/y.h" */\nconst char* s = "/* not a comment";\n'
                               '#include "link/frame.h"\n', False),
        "app/qt.cpp": ('#include <QWidget>\n#include "dialog/czn62_dlg.h"\n', False),
        "ctl/chart.cpp": ('#include "pages/log_charts.h"\n#include "plot/core/log_reader.h"\n', False),
        "pages/page.cpp": ('#include "plot/core/decimate.h"\n#include "monitor/a.h"\n', False),
        "pages/up.cpp": ('#include "ctl/commands.h"\n', True),
        "plot/core/up.cpp": ('#include "pages/html_page.h"\n', True),
        "monitor/up.cpp": ('#include "plot/core/decimate.h"\n', True),
        "sim/live_switches.cpp": ('#include "monitor/monitor_record.h"\n', False),
        "sim/model.cpp": ('#include "monitor/monitor_record.h"\n', True),
    }
    with tempfile.TemporaryDirectory() as root:
        for path, (text, _) in cases.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        subprocess.run(["git", "-C", root, "init", "-q"], check=True)
        subprocess.run(["git", "-C", root, "add", "."], check=True)
        found = {p.split(":")[0] for p in check(root)}
    wrong = [p for p, (_, bad) in cases.items() if (p in found) != bad]
    for p in wrong:
        print(f"check_layers self-test: {p} {'not ' if cases[p][1] else ''}reported", file=sys.stderr)
    return not wrong


def main(args):
    if args and args[0] == "--self-test":
        return 0 if self_test() else 1
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} includes point up (docs/architecture.md, Layers)", file=sys.stderr)
        return 1
    print("check_layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
