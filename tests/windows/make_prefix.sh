#!/usr/bin/env bash
# Makes the wine prefix that the Windows tests of one run share: wine's first
# start in a prefix takes seconds (it makes the prefix), so it is done once,
# ahead of them, and no test pays for it.
#   make_prefix.sh WINE PREFIX
set -euo pipefail
wine=$1 prefix=$2
server=$(dirname "$wine")/wineserver
[[ -x $server ]] || server=wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all
[[ -d $prefix ]] && "$server" -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# No display: wine makes the prefix without one, and shows nothing.
env -u DISPLAY -u WAYLAND_DISPLAY "$wine" wineboot -i >/dev/null 2>&1
"$server" -w
[[ -f $prefix/system.reg ]] || { echo "make_prefix.sh: wine made no prefix in $prefix" >&2; exit 1; }
