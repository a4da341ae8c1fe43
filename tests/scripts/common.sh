# What the scripts' tests share; sourced by each, with $work set to its own
# folder. fail says what failed and counts it in $failures; stand_ins puts
# in $work/bin a stand-in for each tool named, which records its call in
# $work/calls and fails, so a test sees whether a script would have run it.
failures=0
fail() {
  printf 'FAILED: %s\n' "$*" >&2
  failures=$((failures + 1))
}
stand_ins() {
  mkdir -p "$work/bin"
  local tool
  for tool in "$@"; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
    chmod 755 "$work/bin/$tool"
  done
}
