#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds mask13 and runs one effect in a window.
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
scripts/setup.sh >&2
cmake --preset default >&2
cmake --build --preset default --target "desktop_$program" >&2
exec build/bin/"$program"
