#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the end-to-end checks need.
# Safe to run again: apt-get skips what is already there.
# Usage: scripts/setup.sh [web]   (web: only what the web page's build needs)
set -euo pipefail

# The web page's build (the web preset): clang for wasm32 and its linker.
WEB_PACKAGES=(build-essential cmake ninja-build clang-14 lld-14 python3)

PACKAGES=(
  "${WEB_PACKAGES[@]}"
  pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libcgif-dev libgif-dev libssl-dev
  gcc-multilib binutils
  libclang-rt-14-dev libfuzzer-14-dev
  valgrind
  xvfb xdotool x11-utils imagemagick dosbox
  ffmpeg
  wabt chromium chromium-driver python3-selenium
)

case "${1:-}" in
  "") ;;
  web) PACKAGES=("${WEB_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [web]" >&2; exit 2 ;;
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
