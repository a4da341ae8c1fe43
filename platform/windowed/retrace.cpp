#include "platform/windowed/retrace.h"

#include <chrono>
#include <thread>

#include "engine/platform.h"

namespace mask13::windowed {

int64_t SteadyClock::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SteadyClock::SleepUntil(int64_t ns) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
}

uint8_t RetraceSignal::Read() {
  const int64_t dot = DotAtNs(clock_.Now() - origin_);
  const int64_t frameStart = dot - dot % kDotsPerFrame;
  const bool inRetrace = dot - frameStart < kRetraceDots;
  if (inRetrace == last_) {
    // The bit the poll is waiting for comes at the next edge: the end of this
    // retrace, or the start of the next one.
    const int64_t edge = inRetrace ? frameStart + kRetraceDots : frameStart + kDotsPerFrame;
    clock_.SleepUntil(origin_ + DotStartNs(edge));
    last_ = !inRetrace;
  } else {
    last_ = inRetrace;
  }
  return last_ ? kRetraceBit : 0;
}

}  // namespace mask13::windowed
