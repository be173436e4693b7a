#!/usr/bin/env bash
# Renders the main dialog into docs/dialog.png (Qt's offscreen platform, no
# display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dialog_screenshot
QT_QPA_PLATFORM=offscreen build/tools/dialog_screenshot docs/dialog.png
echo "wrote docs/dialog.png"
