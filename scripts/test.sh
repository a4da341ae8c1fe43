#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds all of mask13 and runs every test.
# Usage: scripts/test.sh [PRESET]   (default: the optimised build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh test
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
