#!/usr/bin/env bash
# The README's scripts with arguments they cannot use: one line, status 2,
# and nothing installed, configured or built first (stand-ins for the tools
# they would use record any call); then what follows run.sh's program name
# reaching the program, and two run.sh at once in one clone, one building
# after the other.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/scripts/common.sh"
mkdir "$work/bin" "$work/tmp"
stand_ins apt-get cmake ctest cpack dpkg-query sudo python3
# dpkg names the machine's architecture and does nothing else.
printf '#!/bin/sh\n[ "$1" = --print-architecture ] && echo amd64 && exit 0\necho "dpkg $*" >> "%s/calls"\nexit 1\n' \
  "$work" >"$work/bin/dpkg"
chmod 755 "$work/bin/dpkg"

# script | environment (NAME=VALUE or empty) | arguments | the line on standard error
cases=(
  "test.sh||web|scripts/test.sh: no test preset 'web'; the test presets are default, sanitize"
  "test.sh||nope|scripts/test.sh: no test preset 'nope'; the test presets are default, sanitize"
  "test.sh||default sanitize|usage: scripts/test.sh [PRESET]   (one preset, not 2)"
  "web.sh||099999|usage: scripts/web.sh [PORT]   (099999 is not a port number, 0 to 65535)"
  "web.sh||65536|usage: scripts/web.sh [PORT]   (65536 is not a port number, 0 to 65535)"
  "web.sh||000000000000065536|usage: scripts/web.sh [PORT]   (000000000000065536 is not a port number, 0 to 65535)"
  "web.sh||8o13|usage: scripts/web.sh [PORT]   (8o13 is not a port number, 0 to 65535)"
  "setup.sh|MASK13_APT_LOCK_TIMEOUT=10s|run|scripts/setup.sh: MASK13_APT_LOCK_TIMEOUT=10s: not a number of seconds (a whole number, 0 to 999999999)"
  "setup.sh|MASK13_APT_LOCK_TIMEOUT=abc|test|scripts/setup.sh: MASK13_APT_LOCK_TIMEOUT=abc: not a number of seconds (a whole number, 0 to 999999999)"
  "setup.sh|MASK13_APT_LOCK_TIMEOUT=-1|web|scripts/setup.sh: MASK13_APT_LOCK_TIMEOUT=-1: not a number of seconds (a whole number, 0 to 999999999)"
  "run.sh||spinface|usage: scripts/run.sh [envface|litface|depthface [OPTION...]]"
  "package.sh||--arch sparc64|scripts/package.sh: --arch sparc64: not a CPU this builds for; on amd64 it builds amd64 or arm64"
  "package.sh||--arch armhf|scripts/package.sh: --arch armhf: not a CPU this builds for; on amd64 it builds amd64 or arm64"
  "package.sh||--arch|usage: scripts/package.sh [--arch ARCH]   (--arch takes amd64 or arm64)"
  "package.sh||arm64|usage: scripts/package.sh [--arch ARCH]   (--arch takes amd64 or arm64; not 'arm64')"
  # The program's options, refused in its own words before anything is installed.
  "run.sh||litface --fast|litface: unknown option '--fast'; usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||envface --window 640x480 --fast|envface: unknown option '--fast'; usage: envface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||depthface --window|depthface: --window needs a size WxH, such as 960x720; usage: depthface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||litface -window-id|litface: -window-id needs an X window id, such as 0x2a00007; usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||litface --fullscreen=yes|litface: --fullscreen takes no value, not 'yes'; usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||litface --fullscreen --fullscreen|litface: --fullscreen given twice; usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||litface -root --root|litface: --root given twice; usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
  "run.sh||litface frames|litface: unexpected argument 'frames' (the program reads no files); usage: litface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r script environment arguments want <<<"$entry"
  read -r -a args <<<"$arguments"
  status=0
  env ${environment:+"$environment"} PATH="$work/bin:$PATH" TMPDIR="$work/tmp" DISPLAY=:99 \
    bash "$root/scripts/$script" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null || status=$?
  what="$script $arguments${environment:+ with $environment}"
  [[ $status == 2 ]] || fail "$what: status $status, not 2"
  [[ $(cat "$work/err") == "$want" ]] || fail "$what: standard error:" "$(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$what: standard output not empty"
  [[ ! -e $work/calls ]] || fail "$what: called first:" "$(cat "$work/calls")"
  [[ -z $(ls -A "$work/tmp") ]] || fail "$what: left in the temporary folder:" "$(ls -A "$work/tmp")"
  rm -f "$work/calls" "$work/tmp/"*
done

# run.sh in a clone of its own whose set-up, CMake and programs are stand-ins:
# CMake takes a while and notes when a second one starts while it runs; each
# program writes its name and its arguments.
tree="$work/clone with a space"
mkdir -p "$tree/scripts/lib" "$tree/fake"
cp "$root/scripts/run.sh" "$tree/scripts/"
cp "$root/scripts/lib/lock.sh" "$tree/scripts/lib/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/setup.sh"
cat >"$tree/fake/cmake" <<'STUB'
#!/bin/sh
mkdir -p build
if ! mkdir build/.busy 2>/dev/null; then echo overlap >> build/overlaps; fi
sleep 0.3
mkdir -p build/bin
for p in envface litface depthface; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/ran"\n' "$p" "$PWD" > "build/bin/$p"
  chmod 755 "build/bin/$p"
done
rmdir build/.busy 2>/dev/null || true
STUB
chmod 755 "$tree/scripts/setup.sh" "$tree/fake/cmake"
stub_path="$tree/fake:$PATH"
status=0
DISPLAY=:99 PATH="$stub_path" bash "$tree/scripts/run.sh" litface --window 640x480 --fullscreen \
  >"$work/out" 2>"$work/err" </dev/null || status=$?
[[ $status == 0 ]] || fail "run.sh litface --window 640x480 --fullscreen: status $status:" "$(cat "$work/err")"
[[ $(cat "$tree/ran" 2>/dev/null) == "litface --window 640x480 --fullscreen" ]] ||
  fail "run.sh passed the program:" "$(cat "$tree/ran" 2>/dev/null)"

rm -rf "$tree/build" "$tree/ran"
pids=()
for program in envface litface; do
  DISPLAY=:99 PATH="$stub_path" bash "$tree/scripts/run.sh" "$program" >/dev/null 2>"$work/err.$program" </dev/null &
  pids+=($!)
done
for i in 0 1; do
  wait "${pids[$i]}" || fail "run.sh at once: run $i failed:" "$(cat "$work/err."*)"
done
[[ ! -e $tree/build/overlaps ]] || fail "two run.sh configured or built in build/ at the same time"
[[ $(awk "{ print \$1 }" "$tree/ran" 2>/dev/null | sort | paste -sd " ") == "envface litface" ]] ||
  fail "both programs started:" "$(cat "$tree/ran" 2>/dev/null)"

((failures == 0)) && echo "passed"
exit $((failures > 0))
