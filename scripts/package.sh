#!/usr/bin/env bash
# Makes the packages: build-package/packages/mask13_VERSION_ARCH.deb and
# mask13-VERSION-Linux.tar.gz, from a Release build with the desktop programs,
# facecap and the DOS executables, compiled with Debian's hardening flags.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package
scripts/setup.sh package >&2
# The flags Debian builds its packages with, all of its hardening included;
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS (_FORTIFY_SOURCE).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMASK13_DESKTOP=ON -DMASK13_CAPTURE=ON -DMASK13_DOS=ON -DMASK13_WEB=OFF -DMASK13_WINDOWS=OFF \
  -DMASK13_TESTS=OFF -DMASK13_BENCH=OFF -DMASK13_FUZZ=OFF -DMASK13_PACKAGE_TESTS=OFF >&2
cmake --build "$build" >&2
(cd "$build" && cpack -G "DEB;TGZ" >&2)
ls -l "$build"/packages/*.deb "$build"/packages/*.tar.gz
