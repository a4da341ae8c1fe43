#!/usr/bin/env bash
# Makes the packages: build-package/packages/mask13_VERSION_ARCH.deb and
# mask13-VERSION-Linux.tar.gz, from a Release build with the desktop programs,
# facecap and the DOS executables, compiled with Debian's hardening flags.
# With --arch arm64 the desktop programs and facecap are cross-built for
# 64-bit ARM (a Raspberry Pi's Raspberry Pi OS, say) against Debian's arm64
# libraries, in build-package-arm64/: packages/mask13_VERSION_arm64.deb and
# mask13-VERSION-Linux-aarch64.tar.gz. The DOS executables are the same in both.
# Usage: scripts/package.sh [--arch amd64|arm64]   (default: this machine's)
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/package.sh [--arch ARCH]"
native=$(dpkg --print-architecture 2>/dev/null || echo amd64)
arch=$native
case "$#:${1:-}" in
  0:) ;;
  2:--arch) arch=$2 ;;
  1:--arch) echo "$usage   (--arch takes $native or arm64)" >&2; exit 2 ;;
  *) echo "$usage   (--arch takes $native or arm64; not '$*')" >&2; exit 2 ;;
esac
# The CPUs this builds for: this machine's, and arm64 cross-built from amd64.
if [[ $arch == "$native" ]]; then
  build=build-package
  set_up=package
  cross=()
elif [[ $native == amd64 && $arch == arm64 ]]; then
  build=build-package-arm64
  set_up=package-arm64
  cross=(--toolchain cmake/aarch64-linux-gnu.cmake)
else
  builds="$native"
  [[ $native == amd64 ]] && builds="amd64 or arm64"
  echo "scripts/package.sh: --arch $arch: not a CPU this builds for; on $native it builds $builds" >&2
  exit 2
fi
source scripts/lib/lock.sh
lock_build_folder scripts/package.sh "$build"
scripts/setup.sh "$set_up" >&2
# The flags Debian builds its packages with for that CPU, all of its hardening
# included; CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS
# (_FORTIFY_SOURCE). dpkg-shlibdeps, run by CPack, reads DEB_HOST_ARCH too.
export DEB_HOST_ARCH=$arch
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$build" -G Ninja "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DMASK13_DESKTOP=ON -DMASK13_CAPTURE=ON -DMASK13_DOS=ON -DMASK13_WEB=OFF -DMASK13_WINDOWS=OFF \
  -DMASK13_TESTS=OFF -DMASK13_BENCH=OFF -DMASK13_FUZZ=OFF -DMASK13_PACKAGE_TESTS=OFF >&2
cmake --build "$build" >&2
(cd "$build" && cpack -G "DEB;TGZ" >&2)
ls -l "$build"/packages/*.deb "$build"/packages/*.tar.gz
