// The retrace from the host clock, polled by the engine's own WaitRetrace.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display.h"
#include "platform/windowed/retrace.h"
#include "platform/pc/pc.h"
#include "platform/host/scripted_devices.h"
#include "tests/desktop/fake_clock.h"

namespace mask13::desktop::test {
namespace {

// A host whose only device is the retrace signal, on a fake clock. Making
// one puts the PC in its power-on state.
struct PacedHost {
  FakeClock clock;
  int64_t origin = clock.now;
  RetraceSignal signal{clock};
  host::ScriptedDevices machine;

  PacedHost() {
    machine.inputStatus = [this] { return signal.Read(); };
    machine.PowerOn();
  }
  // Runs the engine's WaitRetrace; returns when it came back, counted from
  // the making of the signal.
  int64_t Wait() {
    WaitRetrace();
    return clock.now - origin;
  }
  int64_t WaitFrom(int64_t offset) {
    clock.now = origin + offset;
    return Wait();
  }
};

// A few nanoseconds for the clock readings of the poll itself.
constexpr int64_t kReadSlack = 8;

TEST(Retrace, WaitEndsAtTheEndOfThisRetraceOrTheNext) {
  const int64_t retraceNs = RetraceEndNs(0);  // 63.6 us: two lines
  struct Case {
    const char* when;
    int64_t frame;   // from the start of this frame's retrace ...
    int64_t offset;  // ... this many nanoseconds on
    int64_t endOf;   // the retrace whose end the wait returns at
  } cases[] = {
      {"as the retrace begins", 0, 0, 0},
      {"in the middle of the retrace", 0, retraceNs / 2, 0},
      {"just before the retrace ends", 0, retraceNs - 20, 0},
      {"just after the retrace ended", 0, retraceNs + 1, 1},
      {"in the display period", 0, 7 * kMs, 1},
      {"just before the next retrace", 1, -20, 1},
      {"during a later retrace", 5, 10'000, 5},
      {"an hour on, in the display period", 252'000, 9 * kMs, 252'001},
  };
  for (const Case& c : cases) {
    PacedHost host;
    const int64_t returned = host.WaitFrom(DotStartNs(c.frame * kDotsPerFrame) + c.offset);
    EXPECT_GE(returned, RetraceEndNs(c.endOf)) << c.when;
    EXPECT_LE(returned, RetraceEndNs(c.endOf) + kReadSlack) << c.when;
  }
}

TEST(Retrace, WaitSleepsInsteadOfPolling) {
  for (int64_t offset : {int64_t(0), 2 * kMs, 13 * kMs}) {
    PacedHost host;
    host.WaitFrom(offset);
    EXPECT_LE(host.machine.statusReads, 3) << "from " << offset << " ns";
    EXPECT_GE(host.clock.sleeps, 1) << "from " << offset << " ns";
  }
}

// Deterministic pseudo-random delays up to `max` nanoseconds.
std::function<int64_t()> Jitter(int64_t max) {
  auto state = std::make_shared<uint32_t>(12345);
  return [state, max] {
    *state = *state * 1103515245u + 12345u;
    return int64_t(*state >> 8) % (max + 1);
  };
}

TEST(Retrace, FrameRateIsTheModeRefreshDividedByTheFramesWork) {
  struct Case {
    const char* name;
    int64_t work;      // the frame's own time between two waits
    int64_t lateness;  // sleeps end up to this much late
    int divisor;       // retraces per frame
  } cases[] = {
      {"an idle frame", 0, 0, 1},
      {"a busy frame", 5 * kMs, 0, 1},
      {"a frame that nearly fills the period", 13 * kMs, 0, 1},
      {"a host that wakes up to 8 ms late", 4 * kMs, 8 * kMs, 1},
      {"a frame longer than the period", 20 * kMs, 0, 2},
      {"a frame longer than two periods", 30 * kMs, 1 * kMs, 3},
  };
  const double refreshHz = double(kDotClockHz) / double(kDotsPerFrame);
  for (const Case& c : cases) {
    PacedHost host;
    host.clock.lateness = c.lateness ? Jitter(c.lateness) : nullptr;
    const int64_t first = host.Wait();
    int frames = 1;
    for (;;) {
      host.clock.now += c.work;
      if (host.Wait() - first >= 10'000 * kMs) break;
      ++frames;
    }
    const double expected = 10 * refreshHz / c.divisor;
    EXPECT_NEAR(frames, expected, 1.0) << c.name;
  }
}

TEST(Retrace, AfterAStallTheLoopResumesAtOneFramePerRetrace) {
  PacedHost host;
  std::vector<int64_t> returns;
  for (int i = 0; i < 40; ++i) returns.push_back(host.Wait());
  host.clock.now += 1234 * kMs;  // the window hidden, the machine busy
  for (int i = 0; i < 40; ++i) returns.push_back(host.Wait());

  // The stall began at the end of retrace 39 and lasted 86.5 periods, so it
  // ended in the display period after retrace 125. The first wait after it is
  // for the next retrace, not for those missed.
  const int64_t due = RetraceEndNs(126);
  EXPECT_GE(returns[40], due);
  EXPECT_LE(returns[40], due + kReadSlack);
  // And each later frame one period after the one before: no burst to catch up.
  const int64_t period = DotStartNs(kDotsPerFrame);
  for (size_t i = 41; i < returns.size(); ++i) EXPECT_NEAR(returns[i] - returns[i - 1], period, kReadSlack) << i;
}

TEST(RetraceTiming, DotsAndNanosecondsConvertExactlyOverLongRuns) {
  // 70.086 retraces a second: 25.175 MHz over 800 x 449 dots.
  EXPECT_EQ(DotAtNs(1000'000 * kMs) / kDotsPerFrame, 70086);
  const int64_t hundredDays = 100LL * 24 * 3600 * kDotClockHz;
  for (int64_t dot : {int64_t(0), int64_t(1), kRetraceDots - 1, kRetraceDots, kDotsPerFrame,
                      int64_t(1'000'000'007), hundredDays, hundredDays + 1}) {
    EXPECT_EQ(DotAtNs(DotStartNs(dot)), dot) << dot;
    if (dot > 0) {
      EXPECT_EQ(DotAtNs(DotStartNs(dot) - 1), dot - 1) << dot;  // the first nanosecond of the dot
    }
  }
}

}  // namespace
}  // namespace mask13::desktop::test
