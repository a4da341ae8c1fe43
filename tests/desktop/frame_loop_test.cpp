// The frame loop running the real programs on a fake clock: their pace,
// the frames presented, and how a run ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windowed/frame_loop.h"
#include "platform/headless/headless.h"
#include "platform/signals/signals.h"
#include "platform/host/host_text.h"
#include "programs/programs.h"
#include "tests/desktop/fake_clock.h"
#include "tools/facecap/capture.h"

namespace mask13::desktop::test {
namespace {

// The window, played by the test on the fake clock.
struct FakeDisplay final : Display {
  FakeClock& clock;
  std::vector<bool> shows;          // each Show, in order
  std::vector<int64_t> presentedAt;  // when each frame was presented
  std::vector<std::string> presented;  // its screen's hash
  int64_t presentTakes = 0;          // how long each present holds the loop
  std::function<void(FakeDisplay&, Input&)> onPoll;  // the user, at each key test

  explicit FakeDisplay(FakeClock& c) : clock(c) {}
  void Show(bool graphics) override { shows.push_back(graphics); }
  void Present(const uint8_t* screen, const uint8_t*) override {
    presentedAt.push_back(clock.now);
    presented.push_back(capture::Sha256Hex(screen, kFrameBytes));
    clock.now += presentTakes;
  }
  void Poll(Input& input) override {
    if (onPoll) onPoll(*this, input);
  }
  // A paused run's wait: the time passes, then the user acts.
  void Wait(Input& input, int64_t ns) override {
    clock.now += ns;
    ++waits;
    Poll(input);
  }
  int waits = 0;
  // The frames, without the cleared screen of the mode switch.
  int Frames() const { return int(presented.size()) - 1; }
};

// The frames the user saves, by number and hash.
struct FakeSaver final : FrameSaver {
  std::vector<std::pair<int64_t, std::string>> saved;
  void Save(int64_t frame, const uint8_t* screen, const uint8_t*) override {
    saved.push_back({frame, capture::Sha256Hex(screen, kFrameBytes)});
  }
};

struct Desk {
  FakeClock clock;
  FakeDisplay display{clock};
  FakeSaver saver;
  FrameLoop loop{clock, display, &saver};
  void Run(const ProgramDesc& desc) {
    pc::PowerOn(loop);
    loop.Run(desc);
  }
  // What the run wrote to standard output, as the host writes it.
  static std::string Out() { return host::HostText(pc::Text(), pc::TextLength()); }
};

std::vector<std::string> HeadlessHashes(const ProgramDesc& desc, int frames, std::string* out = nullptr) {
  std::vector<std::string> hashes;
  const headless::RunResult r = headless::Run(desc, frames, [&](int, const uint8_t* screen, const uint8_t*) {
    hashes.push_back(capture::Sha256Hex(screen, kFrameBytes));
    return true;
  });
  if (out) *out = r.out;
  return hashes;
}

const ProgramDesc& Litface() { return *FindProgram("litface"); }

const int64_t kPeriod = DotStartNs(kDotsPerFrame);  // 14.27 ms
constexpr int64_t kSlack = 64;  // nanoseconds of clock readings between two presents

// Each program presents the frames that facecap makes, in order, one per
// retrace of the clock: 700.86 in ten seconds, each one period after the last.
TEST(FrameLoop, EveryFrameIsPresentedOnceAtTheModeRefresh) {
  for (const ProgramDesc* program : kPrograms) {
    const ProgramDesc& desc = *program;
    Desk desk;
    desk.display.onPoll = [](FakeDisplay& d, Input& input) {
      if (d.presentedAt.back() - d.presentedAt[1] >= 10'000 * kMs) ++input.keystrokes;
    };
    desk.Run(desc);

    const std::vector<int64_t>& at = desk.display.presentedAt;
    int inTenSeconds = 0;
    for (size_t k = 1; k < at.size(); ++k) inTenSeconds += at[k] - at[1] < 10'000 * kMs;
    EXPECT_NEAR(inTenSeconds, 10 * double(kDotClockHz) / kDotsPerFrame, 1.0) << desc.name;
    for (size_t k = 2; k < at.size(); ++k) ASSERT_NEAR(at[k] - at[k - 1], kPeriod, kSlack) << desc.name << " frame " << k - 1;

    std::string exitText;
    const std::vector<std::string> expected = HeadlessHashes(desc, desk.display.Frames(), &exitText);
    const std::string cleared = capture::Sha256Hex(std::vector<uint8_t>(kFrameBytes).data(), kFrameBytes);
    ASSERT_EQ(desk.display.presented.front(), cleared) << desc.name << ": the mode switch shows the cleared screen";
    ASSERT_EQ(size_t(desk.display.Frames()), expected.size()) << desc.name;
    for (size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(desk.display.presented[k + 1], expected[k]) << desc.name << " frame " << k;
    EXPECT_EQ(desk.display.shows, (std::vector<bool>{true, false})) << desc.name;
    EXPECT_EQ(desk.Out(), exitText) << desc.name;
    EXPECT_EQ(pc::ExitStatus(), 0) << desc.name;
  }
}

// A present that holds the loop past the next retrace (a display that makes
// the program wait, a host under load) costs frames: the next frame takes
// the next retrace on the clock's grid, and none is run early to catch up.
TEST(FrameLoop, LateFramesAreDroppedNeverHurried) {
  struct Case {
    const char* name;
    int64_t presentTakes;
    int64_t stallAtFrame;  // one present at this frame takes a second more; -1: none
    int64_t retracesApart;  // between two presents after the stall
  } cases[] = {
      {"each present takes 20 ms", 20 * kMs, -1, 2},
      {"each present takes 30 ms", 30 * kMs, -1, 3},
      {"one present takes a second", 0, 5, 1},
  };
  for (const Case& c : cases) {
    Desk desk;
    desk.display.presentTakes = c.presentTakes;
    desk.display.onPoll = [&](FakeDisplay& d, Input& input) {
      if (d.Frames() == c.stallAtFrame + 1) d.clock.now += 1000 * kMs;
      if (d.Frames() == 40) ++input.keystrokes;
    };
    desk.Run(Litface());
    const std::vector<int64_t>& at = desk.display.presentedAt;
    ASSERT_EQ(at.size(), 41u) << c.name;
    for (size_t k = 2; k < at.size(); ++k) {
      const int64_t apart = at[k] - at[k - 1];
      if (int64_t(k) == c.stallAtFrame + 2) {
        // A second is 70.086 retraces: the frame after the stall starts at
        // the first retrace after it.
        EXPECT_GE(apart, 1000 * kMs) << c.name << " frame " << k - 1;
        EXPECT_LE(apart, 1000 * kMs + kPeriod) << c.name << " frame " << k - 1;
      } else {
        EXPECT_NEAR(apart, c.retracesApart * kPeriod, kSlack) << c.name << " frame " << k - 1;
      }
    }
  }
}

// Whatever ends the effect, it ends at the key test where it is first seen:
// that frame is drawn and presented, then the shut-down runs.
TEST(FrameLoop, EndsAtTheFirstKeyTestThatFindsAKeystrokeOrAClosedWindow) {
  struct Case {
    const char* name;
    int atFrame;
    bool close;
  } cases[] = {
      {"a keystroke at the first key test", 0, false},
      {"a keystroke during frame 4", 4, false},
      {"the window closed during frame 4", 4, true},
      {"the window closed at the first key test", 0, true},
  };
  std::string exitText;
  const std::vector<std::string> expected = HeadlessHashes(Litface(), 5, &exitText);
  for (const Case& c : cases) {
    Desk desk;
    desk.display.onPoll = [&](FakeDisplay& d, Input& input) {
      if (d.Frames() == c.atFrame + 1) c.close ? void(input.closeRequested = true) : void(++input.keystrokes);
    };
    desk.Run(Litface());
    const int frames = c.atFrame + 1;
    ASSERT_EQ(desk.display.Frames(), frames) << c.name;
    for (int k = 0; k < frames; ++k) EXPECT_EQ(desk.display.presented[size_t(k + 1)], expected[size_t(k)]) << c.name;
    EXPECT_EQ(desk.display.shows, (std::vector<bool>{true, false})) << c.name;
    EXPECT_EQ(desk.loop.input().keystrokes, 0) << c.name << ": the keyboard buffer is emptied";
    EXPECT_EQ(desk.Out(), exitText) << c.name;
    EXPECT_EQ(pc::ExitStatus(), 0) << c.name;
  }
}

// Pause holds the run after the frame it came in: that frame stays on screen
// and is presented again while the run waits, no frame is run, and the
// frames after the pause are the next ones of the cycle, paced from the
// first retrace after it. A frame saved during the pause is the one held.
TEST(FrameLoop, PauseHoldsTheFrameOnScreenAndTheRunGoesOnWhereItStopped) {
  Desk desk;
  int64_t resumedAt = 0;
  desk.display.onPoll = [&](FakeDisplay& d, Input& input) {
    const int64_t run = desk.loop.frames();
    if (run == 4 && d.waits == 0) input.paused = true;  // after frame 3
    if (d.waits == 5) input.screenshots = 1;
    if (d.waits == 20 && input.paused) {
      input.paused = false;
      resumedAt = d.clock.now;
    }
    if (run == 8) ++input.keystrokes;
  };
  desk.Run(Litface());
  const std::vector<std::string> expected = HeadlessHashes(Litface(), 8);
  // The cleared screen, frames 0 to 3, frame 3 after each wait of the pause, then frames 4 to 7.
  std::vector<std::string> wanted = {desk.display.presented.front()};
  for (int k = 0; k < 4; ++k) wanted.push_back(expected[size_t(k)]);
  for (int w = 0; w < 20; ++w) wanted.push_back(expected[3]);
  for (int k = 4; k < 8; ++k) wanted.push_back(expected[size_t(k)]);
  EXPECT_EQ(desk.display.presented, wanted);
  EXPECT_EQ(desk.display.waits, 20);
  EXPECT_EQ(desk.saver.saved, (std::vector<std::pair<int64_t, std::string>>{{3, expected[3]}}));
  // Frame 4 starts at the first retrace after the pause.
  ASSERT_EQ(desk.display.presentedAt.size(), wanted.size());
  const int64_t frame4 = desk.display.presentedAt[1 + 4 + 20];
  EXPECT_GE(frame4, resumedAt);
  EXPECT_LE(frame4, resumedAt + kPeriod);
  EXPECT_EQ(pc::ExitStatus(), 0);
}

// Closing the window or an end signal ends a paused run, as it ends any.
TEST(FrameLoop, AClosedWindowEndsAPausedRun) {
  Desk desk;
  desk.display.onPoll = [&](FakeDisplay& d, Input& input) {
    if (desk.loop.frames() == 2 && d.waits == 0) input.paused = true;
    if (d.waits == 3) input.closeRequested = true;
  };
  desk.Run(Litface());
  EXPECT_EQ(desk.loop.frames(), 2);
  EXPECT_EQ(desk.display.Frames(), 2 + 3);  // frame 1 presented again after each wait
  EXPECT_EQ(desk.display.waits, 3);
  EXPECT_EQ(desk.display.shows, (std::vector<bool>{true, false}));
  std::string exitText;
  HeadlessHashes(Litface(), 1, &exitText);
  EXPECT_EQ(desk.Out(), exitText);
}

// F12 saves the frame on screen, by its number in the run: frame k shows
// what facecap's frame k mod 360 shows. Asked several times before a key
// test, it is saved once.
TEST(FrameLoop, ASavedFrameIsTheOneOnScreen) {
  Desk desk;
  desk.display.onPoll = [&](FakeDisplay&, Input& input) {
    const int64_t run = desk.loop.frames();
    if (run == 1) input.screenshots = 1;
    if (run == 6) input.screenshots = 3;
    if (run == 363) input.screenshots = 1;
    if (run == 363) ++input.keystrokes;
  };
  desk.Run(Litface());
  const std::vector<std::string> expected = HeadlessHashes(Litface(), 6);
  EXPECT_EQ(desk.saver.saved, (std::vector<std::pair<int64_t, std::string>>{
                                  {0, expected[0]}, {5, expected[5]}, {362, expected[2]}}));
}

// SIGINT, SIGTERM and SIGHUP end the effect like a keystroke, however many
// come and in whatever order; only a second SIGINT a moment after the first
// ends the process as SIGINT would. Each case runs in a child process: the
// first signal comes during frame 3, the second with it or after the run.
TEST(FrameLoopDeathTest, EndSignalsActAsAKeystrokeAndOnlyASecondCtrlCEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int first, second;
    bool together;  // false: the second comes 0.3 s after the run ended
    int killedBy;   // 0: the process lives on
  } cases[] = {
      {"SIGTERM and SIGTERM together", SIGTERM, SIGTERM, true, 0},
      {"SIGINT and SIGINT together", SIGINT, SIGINT, true, 0},
      {"SIGTERM and SIGINT together", SIGTERM, SIGINT, true, 0},
      {"SIGHUP and SIGHUP together", SIGHUP, SIGHUP, true, 0},
      {"SIGTERM, then SIGTERM", SIGTERM, SIGTERM, false, 0},
      {"SIGTERM, then SIGINT", SIGTERM, SIGINT, false, 0},
      {"SIGINT, then SIGTERM", SIGINT, SIGTERM, false, 0},
      {"SIGHUP, then SIGHUP", SIGHUP, SIGHUP, false, 0},
      {"SIGINT, then SIGINT", SIGINT, SIGINT, false, SIGINT},
  };
  for (const Case& c : cases) {
    auto run = [&] {
      signals::InstallEndSignals();
      std::string exitText;
      HeadlessHashes(Litface(), 1, &exitText);
      Desk desk;
      desk.display.onPoll = [&](FakeDisplay& d, Input&) {
        if (d.Frames() != 3 || signals::EndSignalled()) return;
        raise(c.first);
        if (c.together) raise(c.second);
      };
      desk.Run(Litface());
      if (desk.display.Frames() != 3 || desk.Out() != exitText || pc::ExitStatus() != 0) _exit(3);
      if (!c.together) {
        usleep(useconds_t(signals::kSecondInterruptNs / 1000 * 3));
        raise(c.second);
      }
      _exit(0);
    };
    if (c.killedBy) {
      EXPECT_EXIT(run(), ::testing::KilledBySignal(c.killedBy), "") << c.name;
    } else {
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "") << c.name;
    }
  }
}

}  // namespace
}  // namespace mask13::desktop::test
