#!/usr/bin/env bash
# scripts/run.sh reads the program's options before it installs anything, from
# a table of its own: held here to the built program, which must refuse the same
# command lines in the same words and take the same ones. Neither has a
# display, so a command line both take ends with their "cannot open a window"
# line and status 1; nothing is installed (stand-ins record any call).
# Usage: run_options_test.sh BIN_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/scripts/common.sh"
stand_ins apt-get cmake dpkg-query sudo

# program | its arguments, as words
cases=(
  "litface|--fast"
  "envface|--crt"
  "envface|--crt --crt"
  "envface|--crt=yes"
  "depthface|--window 640x480 --crt"
  "litface|--window=640x480 --fullscreen --crt"
  "litface|--root --crt"
  "litface|-root"
  "litface|-window-id 0x2a00007 --crt"
  "litface|--window"
  "litface|--window-id"
  "litface|--fullscreen=yes"
  "litface|--fullscreen --fullscreen"
  "litface|-root --root"
  "litface|frames"
  "litface|-"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program words <<<"$row"
  read -ra args <<<"$words"
  status=0
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work" bash "$root/scripts/run.sh" "$program" "${args[@]}" \
    >"$work/script.out" 2>"$work/script.err" </dev/null || status=$?
  script_status=$status
  status=0
  env -i PATH=/usr/bin:/bin HOME="$work" "$bin/$program" "${args[@]}" >"$work/program.out" 2>"$work/program.err" \
    </dev/null || status=$?
  program_status=$status
  if ((program_status == 2)); then
    # Refused: the same line, the same status.
    [[ $script_status == 2 ]] || fail "$program $words: run.sh's status $script_status, the program's 2"
    cmp -s "$work/script.err" "$work/program.err" ||
      fail "$program $words: run.sh says '$(cat "$work/script.err")', the program '$(cat "$work/program.err")'"
  else
    # Taken: both go on to look for a display, and there is none.
    [[ $script_status == 1 && $program_status == 1 ]] ||
      fail "$program $words: run.sh's status $script_status, the program's $program_status (taken: both 1)"
    grep -q "cannot open a window" "$work/script.err" ||
      fail "$program $words: run.sh refused what the program takes: $(cat "$work/script.err")"
  fi
done
[[ ! -e $work/calls ]] || fail "something was installed or built: $(cat "$work/calls")"
if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "run.sh refuses and takes the command lines the programs do (${#cases[@]} cases)"
