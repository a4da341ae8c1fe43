#!/usr/bin/env bash
# Fuzzes the two rasterizers: builds the libFuzzer targets with clang, the
# address and undefined-behaviour sanitizers on, in build-fuzz/, and runs both
# side by side for a bounded time from the committed corpus in tests/fuzz/corpus/.
# New inputs go to build-fuzz/fuzz-scratch/, never into the corpus; an input that
# breaks a check is left in build-fuzz/fuzz-crashes/ and fails the script. Then
# the 360-frame cycle of each program once more, under clang's stricter integer checks.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60 per target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
# Another script building in build-fuzz/ is waited for.
source scripts/lib/lock.sh
lock_build_folder scripts/fuzz.sh "$build"

scripts/setup.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMASK13_FUZZ=ON -DMASK13_TESTS=ON -DMASK13_DOS=OFF -DMASK13_BENCH=OFF >/dev/null
cmake --build "$build" --target shaded_fuzz textured_fuzz hardening_ubsan

declare -A max_len=([shaded]=37 [textured]=49)  # the mode byte and the 9 or 12 words
rm -rf "$build/fuzz-scratch"
mkdir -p "$build/fuzz-crashes"
targets=(shaded textured)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/fuzz-scratch/$target"
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$target-" \
    "$build/fuzz-scratch/$target" "tests/fuzz/corpus/$target" >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/fuzz-$target.log"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $target: $runs executions in $seconds s ($rate per second), no finding"
  else
    status=1
    echo "fuzz $target: FAILED, the input is in $build/fuzz-crashes/; from $log:" >&2
    grep -E "triangle|ERROR|runtime error|SUMMARY" "$log" | head -n 20 >&2
  fi
done

"$build/tests/hardening/hardening_ubsan" --gtest_brief=1 || status=1
exit $status
