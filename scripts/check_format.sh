#!/usr/bin/env bash
# Fails when a tracked C++ file (.cpp, .h) does not follow .clang-format,
# naming each such file and the first places clang-format would change.
# `cmake --build BUILD --target format` rewrites them in place. Then the
# layering check (scripts/check_layers.py): no folder includes a header of a
# folder above it, comments aside; it names each such include.
#   bash scripts/check_format.sh [FILE...]      (default: every tracked file)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh clang-format >&2

files=("$@")
[ ${#files[@]} -eq 0 ] && mapfile -t files < <(git ls-files -- '*.cpp' '*.h')

bad=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        bad+=("$f")
    fi
done

status=0
if [ ${#bad[@]} -gt 0 ]; then
    for f in "${bad[@]}"; do
        echo "== $f"
        clang-format --dry-run "$f" 2>&1 | grep -m3 'warning:' || true
    done
    echo "check_format: ${#bad[@]} of ${#files[@]} files do not follow .clang-format" \
        "(cmake --build BUILD --target format fixes them)" >&2
    status=1
else
    echo "check_format: all ${#files[@]} files follow .clang-format"
fi

# The check itself first: it must still find an upward include.
python3 scripts/check_layers.py --self-test || status=1
python3 scripts/check_layers.py || status=1
exit "$status"
