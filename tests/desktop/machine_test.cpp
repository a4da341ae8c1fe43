// The desktop's PC running the real programs on a fake clock: their pace,
// the frames handed to the window, and how a run ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "depthface/depthface.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/desktop/machine.h"
#include "platform/desktop/signals.h"
#include "platform/headless/headless.h"
#include "tests/desktop/fake_clock.h"
#include "tools/facecap/capture.h"

namespace mask13::desktop::test {
namespace {

struct TextConsole final : host::Console {
  std::string out, err;
  void Out(const std::string& s) override { out += s; }
  void Err(const std::string& s) override { err += s; }
};

// The window's side, played by the test: it is woken at every mode switch
// and key test, and takes frames when it chooses.
struct Desk {
  FakeClock clock;
  Link link;
  TextConsole console;
  std::unique_ptr<Picture> picture = std::make_unique<Picture>();
  uint64_t seen = 0;
  std::vector<int64_t> shownAt;        // when each frame taken was handed over
  std::vector<std::string> shown;      // its screen's hash
  std::vector<uint8_t> modes;          // the video modes the window was told of
  std::function<void(Desk&)> onWake;   // the test's own doings at each wake-up
  Machine machine{clock, link, [this] { Woken(); }};

  void Woken() {
    if (modes.empty() || modes.back() != link.mode) modes.push_back(link.mode);
    if (onWake) onWake(*this);
  }
  void Take() {
    if (!link.frames.TakeNewer(seen, *picture)) return;
    shownAt.push_back(clock.now);
    shown.push_back(capture::Sha256Hex(picture->screen, kFrameBytes));
  }
  uint64_t Published() const { return seen; }
  void Run(const ProgramDesc& desc) {
    host::Reset(&machine, &console);
    RunProgram(desc);
  }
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

const ProgramDesc* const kPrograms[] = {&envface::kProgram, &litface::kProgram, &depthface::kProgram};

TEST(DesktopMachine, TenSecondsHold700FramesEachHandedOverWhole) {
  for (const ProgramDesc* desc : kPrograms) {
    Desk desk;
    desk.onWake = [](Desk& d) {
      d.Take();
      if (!d.shownAt.empty() && d.clock.now - d.shownAt.front() >= 10'000 * kMs) ++d.link.keystrokes;
    };
    desk.Run(*desc);

    int inTenSeconds = 0;
    for (int64_t t : desk.shownAt) inTenSeconds += t - desk.shownAt.front() < 10'000 * kMs;
    EXPECT_NEAR(inTenSeconds, 10 * double(kDotClockHz) / kDotsPerFrame, 1.0) << desc->name;

    std::string exitText;
    const std::vector<std::string> expected = HeadlessHashes(*desc, int(desk.shown.size()), &exitText);
    ASSERT_EQ(desk.shown.size(), expected.size()) << desc->name;
    for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(desk.shown[k], expected[k]) << desc->name << " frame " << k;
    EXPECT_EQ(desk.modes, (std::vector<uint8_t>{kMode13h, kMode03h})) << desc->name;
    EXPECT_EQ(desk.console.out, exitText) << desc->name;
    EXPECT_EQ(host::ExitStatus(), 0) << desc->name;
  }
}

// Whatever ends the effect, it ends at the key test where it is first seen:
// that frame is drawn and shown, then the shut-down runs.
TEST(DesktopMachine, EndsAtTheFirstKeyTestThatFindsAKeystrokeOrAClosedWindow) {
  struct Case {
    const char* name;
    int atFrame;  // -1: before the program starts
    bool close;
  } cases[] = {
      {"a keystroke waiting at start", -1, false},
      {"a keystroke during frame 4", 4, false},
      {"the window closed during frame 4", 4, true},
      {"the window closed before the start", -1, true},
  };
  std::string exitText;
  const std::vector<std::string> expected = HeadlessHashes(litface::kProgram, 5, &exitText);
  for (const Case& c : cases) {
    Desk desk;
    int keyTests = 0;
    auto end = [&](Desk& d) { c.close ? d.link.closeRequested = true : ++d.link.keystrokes; };
    if (c.atFrame < 0) end(desk);
    desk.onWake = [&](Desk& d) {
      d.Take();
      if (d.seen > uint64_t(keyTests)) ++keyTests;
      if (c.atFrame >= 0 && keyTests == c.atFrame + 1) end(d);
    };
    desk.Run(litface::kProgram);
    const size_t frames = size_t(std::max(c.atFrame, 0) + 1);
    ASSERT_EQ(desk.shown.size(), frames) << c.name;
    for (size_t k = 0; k < frames; ++k) EXPECT_EQ(desk.shown[k], expected[k]) << c.name << " frame " << k;
    EXPECT_EQ(desk.link.mode, kMode03h) << c.name;
    EXPECT_EQ(desk.link.keystrokes, 0) << c.name << ": the keyboard buffer is emptied";
    EXPECT_EQ(desk.console.out, exitText) << c.name;
    EXPECT_EQ(host::ExitStatus(), 0) << c.name;
  }
}

// SIGINT and SIGTERM end the effect like a keystroke; a second one ends the
// process as the signal would. Run in a child process, which dies of the
// second signal only if the first one ended the run properly.
TEST(DesktopMachineDeathTest, AnEndSignalActsAsAKeystrokeOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signo : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          InstallEndSignals();
          std::string exitText;
          HeadlessHashes(litface::kProgram, 1, &exitText);
          Desk desk;
          desk.onWake = [&](Desk& d) {
            d.Take();
            if (d.shown.size() == 3 && !EndSignalled()) raise(signo);
          };
          desk.Run(litface::kProgram);
          if (desk.shown.size() != 3 || desk.console.out != exitText || host::ExitStatus() != 0) _exit(3);
          raise(signo);
          _exit(4);
        },
        ::testing::KilledBySignal(signo), "")
        << strsignal(signo);
  }
}

}  // namespace
}  // namespace mask13::desktop::test
