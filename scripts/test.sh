#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds all of mask13 and runs every test.
# Usage: scripts/test.sh [PRESET]   (a test preset of CMakePresets.json; default: the
#                                   optimised build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# The test presets' names, read before anything is installed (there may be
# no CMake yet to list them).
presets=$(sed -n '/"testPresets"/,$s/.*{ *"name": *"\([^"]*\)".*/\1/p' CMakePresets.json)
if (($# > 1)); then
  echo "usage: scripts/test.sh [PRESET]   (one preset, not $#)" >&2
  exit 2
fi
if ! grep -qxF -- "$preset" <<<"$presets"; then
  echo "scripts/test.sh: no test preset '$preset'; the test presets are $(paste -sd, <<<"$presets" | sed 's/,/, /g')" >&2
  exit 2
fi
scripts/setup.sh test
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
