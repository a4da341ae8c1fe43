#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the end-to-end checks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libcgif-dev libgif-dev libssl-dev
  gcc-multilib binutils
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  valgrind
  xvfb xdotool x11-utils imagemagick dosbox
  ffmpeg python3
)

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
