#!/usr/bin/env bash
# scripts/run.sh without a display: the program's own line at once, and
# nothing installed or built first (stand-ins for the tools it would use
# record any call).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/scripts/common.sh"
stand_ins apt-get cmake dpkg-query sudo
status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" bash "$root/scripts/run.sh" depthface \
  >"$work/out" 2>"$work/err" </dev/null || status=$?
want="depthface: cannot open a window: no display named (DISPLAY and WAYLAND_DISPLAY are unset); facecap renders the effect without a display (scripts/package.sh builds it: build-package/tools/facecap/facecap)"
failures=0
[[ $status == 1 ]] || { echo "FAILED: status $status, not 1" >&2; failures=1; }
[[ $(cat "$work/err") == "$want" ]] || { printf 'FAILED: standard error:\n%s\n' "$(cat "$work/err")" >&2; failures=1; }
[[ ! -s $work/out ]] || { echo "FAILED: standard output not empty" >&2; failures=1; }
[[ ! -e $work/calls ]] || { printf 'FAILED: called first:\n%s\n' "$(cat "$work/calls")" >&2; failures=1; }
((failures == 0)) && echo "passed"
exit $failures
