#!/usr/bin/env bash
# Builds the Debian package in build-pkg/ the way Debian builds its own and
# prints the .deb's path:
#   bash scripts/package.sh        (build-pkg/zn84-duze_VERSION_ARCH.deb)
# The compiler and linker flags are dpkg-buildflags' with every hardening
# feature on (_FORTIFY_SOURCE, -fstack-protector-strong, -z relro, -z now;
# GCC builds PIE by default here), and the build type is None so that those
# flags are the only ones, as debhelper does it. The man pages carry the date
# of packaging/changelog's newest entry, so the same sources give the same
# package.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh dpkg-dev >&2

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS (where _FORTIFY_SOURCE is): they go in front of the
# compiler flags, as debhelper passes them.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
# ccache only speeds up a repeated build; the objects are the same without it.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=None "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DZN84_BUILD_TESTS=OFF -DZN84_BUILD_BENCH=OFF >/dev/null
cmake --build build-pkg -j2 >&2
rm -f build-pkg/zn84-duze_*.deb
(cd build-pkg && cpack -G DEB >/dev/null)
ls "$PWD"/build-pkg/zn84-duze_*.deb
