// The VGA's vertical retrace, reproduced from the host's monotonic clock
// rather than the monitor's refresh, so the effect keeps the speed it had in
// mode 13h on any display.
#pragma once
#include <stdint.h>

#include "platform/pc/vga_timing.h"

namespace mask13::windowed {

using pc::kDotClockHz;
using pc::kDotsPerFrame;
using pc::kRetraceDots;

// Nanoseconds at which dot `dot` of the run begins (rounded up), and the dot
// that is being sent at time `ns`. Exact for runs of any length.
constexpr int64_t DotStartNs(int64_t dot) {
  return int64_t((__int128(dot) * 1'000'000'000 + kDotClockHz - 1) / kDotClockHz);
}
constexpr int64_t DotAtNs(int64_t ns) { return int64_t(__int128(ns) * kDotClockHz / 1'000'000'000); }

// A monotonic time source in nanoseconds. The desktop uses the host's steady
// clock (SteadyClock), Windows QueryPerformanceCounter; tests drive a fake one.
struct Clock {
  virtual ~Clock() = default;
  virtual int64_t Now() = 0;
  // Returns at `ns` or later; a host under load may return much later.
  virtual void SleepUntil(int64_t ns) = 0;
};

struct SteadyClock final : Clock {
  int64_t Now() override;
  void SleepUntil(int64_t ns) override;
};

// Input status 1 (port 3DAh) as the effect's retrace wait polls it. Frame k
// of the run starts with its retrace at dot k x kDotsPerFrame from the
// moment the signal is made. Rather than let the poll spin, a read that would
// see the same bit as the read before it sleeps until the bit changes: until
// the retrace begins or until it ends. So a wait that the host wakes late
// still sees the retrace it waited for, once, and the next wait is for the
// next retrace on the same grid: a stalled loop loses frames, it never runs
// extra ones to catch up.
class RetraceSignal {
 public:
  explicit RetraceSignal(Clock& clock) : clock_(clock), origin_(clock.Now()) {}
  uint8_t Read();

 private:
  Clock& clock_;
  int64_t origin_;
  bool last_ = false;  // the bit the previous read returned
};

}  // namespace mask13::windowed
