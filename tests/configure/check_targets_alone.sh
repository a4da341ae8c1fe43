#!/usr/bin/env bash
# Builds, in a fresh folder made by the Unix Makefiles generator, each target
# that links objects made in another folder, alone and first: a target that
# uses another's object without depending on that target stops with "No rule
# to make target". Ninja sees one graph and would not show it.
# Usage: check_targets_alone.sh SOURCE WORK CC CXX TARGET...
set -euo pipefail
source_dir=$1 work=$2 cc=$3 cxx=$4
shift 4

rm -rf "$work"
mkdir -p "$work"
cmake -S "$source_dir" -B "$work/build" -G "Unix Makefiles" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_ASM_COMPILER="$cc" -DMASK13_TESTS=ON -DMASK13_DOS=ON \
  -DMASK13_WEB=ON -DMASK13_BENCH=OFF -DMASK13_PACKAGE_TESTS=OFF >"$work/configure.log" 2>&1 || {
  echo "FAIL: the configure failed:" >&2
  sed 's/^/    /' "$work/configure.log" >&2
  exit 1
}
failures=0
for target in "$@"; do
  if cmake --build "$work/build" --target "$target" -j 4 >"$work/$target.log" 2>&1; then
    echo "ok: $target"
  else
    failures=$((failures + 1))
    echo "FAIL: $target, built alone from a fresh folder:" >&2
    grep -E 'Error|No rule|error:' "$work/$target.log" | sed 's/^/    /' >&2
  fi
done
rm -rf "$work/build"
((failures == 0))
