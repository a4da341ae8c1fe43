#!/usr/bin/env bash
# Sets up what running needs on a fresh Debian machine (a compiler, CMake, Ninja,
# SDL2 and libpng), builds one desktop program and runs it in a window; the
# arguments after the program's name are the program's own.
# Usage: scripts/run.sh [envface|litface|depthface [OPTION...]]   (default: litface)
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-litface}"
case "$program" in
  envface|litface|depthface) (($#)) && shift ;;
  *) echo "usage: scripts/run.sh [envface|litface|depthface [OPTION...]]" >&2; exit 2 ;;
esac
# Without a display no window can open: said at once, as the program says it,
# before anything is installed or built.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "$program: cannot open a window: no display named (DISPLAY and WAYLAND_DISPLAY are unset);" \
    "facecap renders the effect without a display (scripts/package.sh builds it:" \
    "build-package/tools/facecap/facecap)" >&2
  exit 1
fi
scripts/setup.sh run >&2
# Two of these at once in one clone would configure and build in one folder
# together; the second waits for the first's build, then finds it done.
mkdir -p build
exec 9>build/.run.lock
if ! flock -n 9; then
  echo "scripts/run.sh: another scripts/run.sh is building in build/; waiting for it" >&2
  flock 9
fi
cmake --preset run >&2
cmake --build --preset run --target "desktop_$program" >&2
exec 9>&-
exec build/bin/"$program" "$@"
