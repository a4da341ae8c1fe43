// Each program in a real window: the window shows its frames, spins at the
// mode 13h refresh by the clock, keeps running through modifier keys alone
// and ends at a key; as a hack, it spins at the same rate. Measures real
// time, so it runs alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/desktop/window_fixture.h"

namespace mask13::desktop::test {
namespace {

constexpr double kRefreshHz = 25'175'000.0 / (800 * 449);  // 70.086 Hz

struct Setting {
  const char* program;
  // SDL_FRAMEBUFFER_ACCELERATION for the run, or nullptr for the program's
  // choice. "1" makes SDL keep the window's pixels in a texture and draw it
  // with a renderer, as it does on video drivers other than X11.
  const char* framebuffer;
  const char* endKey;
};

void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.program << (s.framebuffer ? std::string(" with SDL_FRAMEBUFFER_ACCELERATION=") + s.framebuffer : "")
      << ", ended by " << s.endKey;
}

// The frames passed between the first and last look, unwrapped over the
// 360-frame cycle (less than a second between looks keeps that
// unambiguous), came at the mode 13h refresh by the clock.
void ExpectTheModeRefresh(const std::vector<Shot>& shots) {
  int frames = 0;
  for (size_t i = 1; i < shots.size(); ++i) {
    ASSERT_LT(shots[i].after - shots[i - 1].before, 4.0) << "the test itself stalled";
    frames += (shots[i].match.frame - shots[i - 1].match.frame + 360) % 360;
  }
  // Each grab saw the window at some moment inside its own interval, and the
  // window may trail the effect by a frame or two. Behind, the bound is wide:
  // a machine whose every CPU is busy delays frames (the texture path through
  // a software renderer most), and which frames are due when is the frame
  // loop's, held to the frame on a fake clock; here only a window that
  // spins far too slowly, or not at all, fails.
  const double shortest = shots.back().before - shots.front().after;
  const double longest = shots.back().after - shots.front().before;
  EXPECT_GE(frames, 0.6 * kRefreshHz * shortest - 3) << frames << " frames in " << shortest << " s or more";
  EXPECT_LE(frames, 1.02 * kRefreshHz * longest + 3) << frames << " frames in " << longest << " s or less";
}

class ProgramWindow : public WindowTest, public ::testing::WithParamInterface<Setting> {};

// The window shows the program's frames at the window's scale, spins at
// 70 frames a second by the clock, keeps running through modifier keys
// alone and ends at a key.
TEST_P(ProgramWindow, ShowsTheEffectAtTheOriginalSpeedUntilAKey) {
  const Setting run = GetParam();
  ReferenceOf(run.program);
  std::vector<std::string> env;
  if (run.framebuffer) env.push_back(std::string("SDL_FRAMEBUFFER_ACCELERATION=") + run.framebuffer);
  ASSERT_NO_FATAL_FAILURE(Launch(run.program, env));
  int w = 0, h = 0;
  ASSERT_TRUE(client->Size(window, w, h));
  EXPECT_EQ(w, 640) << "twice 320 x 240 is the largest that fits an 800 x 600 screen comfortably";
  EXPECT_EQ(h, 480);

  std::vector<Shot> shots;
  for (int i = 0; i < 8; ++i) {
    if (i) usleep(800'000);
    shots.push_back(Look());
    ExpectShowsTheEffect(shots.back(), "screenshot " + std::to_string(i));
    // At 2 x 2.4 window pixels a frame pixel, every frame pixel's centre is
    // a window pixel of its own colour.
    EXPECT_GE(shots.back().match.exact, 0.995) << "screenshot " << i << ": colours not exact";
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheModeRefresh(shots));

  Keys({"shift", "ctrl", "alt", "super", "Caps_Lock", "Num_Lock", "Scroll_Lock"});
  usleep(500'000);
  ASSERT_TRUE(child.Running()) << "a modifier or lock key alone ended " << run.program;
  const Shot later = Look();
  ExpectShowsTheEffect(later, "after the modifier keys");
  EXPECT_NE(later.match.frame, shots.back().match.frame) << "the picture froze";

  Keys({run.endKey});
  ExpectCleanEnd(std::string("the key ") + run.endKey);
}

// As a hack on the root window, the program spins at the same rate.
TEST_F(WindowTest, AHackSpinsAtTheModeRefreshToo) {
  program = "depthface";
  ReferenceOf(program);
  ASSERT_TRUE(child.Start({ProgramPath("depthface"), "--root"},
                          {"DISPLAY=" + server.display(), "XSCREENSAVER_WINDOW"}, dir + "/out", dir + "/err"));
  usleep(800'000);
  ASSERT_TRUE(child.Running()) << ReadFile(dir + "/err");
  window = client->Root();
  std::vector<Shot> shots;
  for (int i = 0; i < 6; ++i) {
    if (i) usleep(800'000);
    shots.push_back(Look());
    ExpectShowsTheEffect(shots.back(), "screenshot " + std::to_string(i));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheModeRefresh(shots));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.WaitExit(10), 0);
  EXPECT_EQ(ReadFile(dir + "/out"), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, ProgramWindow,
                         ::testing::Values(Setting{"envface", nullptr, "space"}, Setting{"litface", nullptr, "Escape"},
                                           Setting{"depthface", nullptr, "KP_Enter"},
                                           Setting{"litface", "1", "F10"}),
                         [](const auto& info) {
                           return std::string(info.param.program) + (info.param.framebuffer ? "_texture" : "");
                         });

}  // namespace
}  // namespace mask13::desktop::test
