#!/usr/bin/env bash
# Installs the Debian packages a part of the work needs.
# Usage: scripts/setup.sh [run|web|package|test]
#   run      building and running the desktop programs (scripts/run.sh)
#   web      building the web page (scripts/web.sh)
#   package  the desktop programs, facecap, the DOS executables and the
#            packages made of them (scripts/package.sh)
#   test     everything: also the web page, the tests, the benchmark, the
#            fuzzers and the end-to-end checks (the default; scripts/test.sh)
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

RUN_PACKAGES=(build-essential cmake ninja-build libsdl2-dev)
# The web page's build (the web preset): clang for wasm32 and its linker.
WEB_PACKAGES=(build-essential cmake ninja-build clang-14 lld-14 python3)
PACKAGE_PACKAGES=(pkg-config libpng-dev libcgif-dev libssl-dev clang-14 binutils dpkg-dev)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libx11-dev
  gcc-multilib
  libclang-rt-14-dev libfuzzer-14-dev
  valgrind
  xvfb xdotool x11-utils imagemagick dosbox
  ffmpeg
  wabt chromium chromium-driver python3-selenium
  desktop-file-utils appstream lintian man-db
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  web) PACKAGES=("${WEB_PACKAGES[@]}") ;;
  package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [run|web|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
