#!/usr/bin/env bash
# Sets up what running needs on a fresh Debian machine (a compiler, CMake, Ninja,
# SDL2 and libpng), builds one desktop program and runs it in a window.
# Usage: scripts/run.sh [envface|litface|depthface]   (default: litface)
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-litface}"
case "$program" in
  envface|litface|depthface) ;;
  *) echo "usage: scripts/run.sh [envface|litface|depthface]" >&2; exit 2 ;;
esac
# Without a display no window can open: said at once, as the program says it,
# before anything is installed or built.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "$program: cannot open a window: no display named (DISPLAY and WAYLAND_DISPLAY are unset);" \
    "facecap renders the effect without a display" >&2
  exit 1
fi
scripts/setup.sh run >&2
cmake --preset run >&2
cmake --build --preset run --target "desktop_$program" >&2
exec build/bin/"$program"
