// A clock for the desktop's pacing tests: time moves only when the code under
// test sleeps or the test says so, and a sleep can be made to end late.
#pragma once
#include <stdint.h>

#include <functional>

#include "platform/windowed/retrace.h"

namespace mask13::desktop::test {

// The pacing and the frame loop under test are the windowed programs', the
// desktop's and Windows'.
using namespace mask13::windowed;

inline constexpr int64_t kMs = 1'000'000;  // nanoseconds

struct FakeClock final : Clock {
  int64_t now = 5 * kMs;  // any start: the retrace grid is set from the first reading
  std::function<int64_t()> lateness;  // how long after its target each sleep ends
  int sleeps = 0;

  // Each reading takes a nanosecond, so a poll that spun instead of
  // sleeping would still end, and the tests could count its reads.
  int64_t Now() override { return now++; }
  void SleepUntil(int64_t ns) override {
    ++sleeps;
    if (ns > now) now = ns;
    if (lateness) now += lateness();
  }
};

// The end of retrace k (0: the first one, at the signal's making) in
// nanoseconds after the signal was made.
constexpr int64_t RetraceEndNs(int64_t k) { return DotStartNs(k * kDotsPerFrame + kRetraceDots); }

}  // namespace mask13::desktop::test
