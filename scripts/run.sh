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
# The program's options, before anything is installed: each name known, given
# once, with its value where it takes one, refused in the program's own words.
# What the values say (a size within bounds, a window id) and which options
# go together the program itself checks, once built. The table is the
# programs' (platform/cli, platform/desktop/options.cpp): a test holds the two
# to the same refusals.
usage="usage: $program [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
refuse() {
  echo "$program: $1; $usage" >&2
  exit 2
}
asks_help=
for arg in "$@"; do [[ $arg == --help || $arg == -h || $arg == --version ]] && asks_help=1; done
if [[ -z $asks_help ]]; then
  given=" "
  args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do
    arg=${args[i]}
    if [[ -z $arg || $arg != -* || $arg == - ]]; then
      refuse "unexpected argument '$arg' (the program reads no files)"
    fi
    name=${arg%%=*}
    case "$name" in
      --fullscreen | --crt | --root | -root) needs= ;;
      --window) needs="a size WxH, such as 960x720" ;;
      --window-id | -window-id) needs="an X window id, such as 0x2a00007" ;;
      *) refuse "unknown option '$arg'" ;;
    esac
    once=${name/#-root/--root}
    once=${once/#-window-id/--window-id}
    [[ $given == *" $once "* ]] && refuse "$once given twice"
    given+="$once "
    if [[ -z $needs && $arg == *=* ]]; then
      refuse "$name takes no value, not '${arg#*=}'"
    elif [[ -n $needs && $arg != *=* ]]; then
      ((i + 1 < ${#args[@]})) || refuse "$name needs $needs"
      i=$((i + 1))
    fi
  done
fi
# Without a display no window can open: said at once, as the program says it,
# before anything is installed or built.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "$program: cannot open a window: no display named (DISPLAY and WAYLAND_DISPLAY are unset);" \
    "facecap renders the effect without a display (scripts/package.sh builds it:" \
    "build-package/tools/facecap/facecap)" >&2
  exit 1
fi
# Two scripts at once in one clone would configure and build in one folder
# together; the second waits for the first's build (here one that then finds
# it done). A folder it cannot write in is said before anything is installed.
source scripts/lib/lock.sh
lock_build_folder scripts/run.sh build
scripts/setup.sh run >&2
cmake --preset run >&2
cmake --build --preset run --target "desktop_$program" >&2
exec 9>&-
exec build/bin/"$program" "$@"
