#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if missing.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev python3 qt6-base-dev libgl-dev fonts-dejavu-core
          libcli11-dev nlohmann-json3-dev  # zn84ctl: its arguments, its JSON output
          libtomlplusplus-dev  # bench test plans (TOML, used header-only)
          xvfb xauth  # an X server for the dialog checks and pictures
          qt6-charts-dev libqt6opengl6-dev  # zn84-plot's charts (Qt6Charts' CMake files need Qt6OpenGL's)
          clang libclang-rt-14-dev llvm  # the last three for scripts/fuzz.sh
          help2man  # man pages from --help
          libtsan2)  # ThreadSanitizer's run-time for g++ 12 (g++ brings it; named, as test.sh needs it)
# Scripts with heavier tooling of their own (packaging, Windows) name it here.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
