// The host clock on Windows, behind the windowed programs' retrace signal: the time
// from QueryPerformanceCounter, the sleeps on a waitable timer.
#pragma once
#include <stdint.h>

#include "platform/windowed/retrace.h"

namespace mask13::windows {

// `ticks` of a counter running at `frequency` a second, in nanoseconds,
// exact for any run: whole seconds and the rest are scaled apart, so that
// nothing overflows.
constexpr int64_t TicksToNs(int64_t ticks, int64_t frequency) {
  return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

class QpcClock final : public windowed::Clock {
 public:
  QpcClock();
  ~QpcClock() override;
  QpcClock(const QpcClock&) = delete;
  QpcClock& operator=(const QpcClock&) = delete;

  int64_t Now() override;
  // Sleeps on a high-resolution timer where Windows has one (10, version
  // 1803 on); elsewhere on an ordinary timer with the system's timer period
  // set to a millisecond for as long as the clock lives.
  void SleepUntil(int64_t ns) override;

 private:
  int64_t frequency_ = 1;
  void* timer_ = nullptr;
  bool periodSet_ = false;
};

}  // namespace mask13::windows
