// The programs' windows at other sizes, the other ways a run ends, and runs
// that cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "programs/programs.h"
#include "tests/desktop/window_fixture.h"
#include "tools/facecap/capture.h"

namespace mask13::desktop::test {
namespace {

// Resized, the window letterboxes the 4:3 picture in black. Alt+Enter asks
// the window manager for fullscreen and back without ending the effect (the
// test's X server has no window manager to carry the switch out, so the
// requests are what is checked).
TEST_F(WindowTest, ResizedTheWindowLetterboxesThePicture) {
  ASSERT_NO_FATAL_FAILURE(Launch("litface"));
  ASSERT_EQ(RunTool({"xdotool", "windowmove", "--sync", std::to_string(window), "0", "0"}, server.display()), 0);
  for (const auto& size : {std::pair{780, 400}, std::pair{560, 590}}) {
    const std::string what = std::to_string(size.first) + " x " + std::to_string(size.second);
    ASSERT_EQ(RunTool({"xdotool", "windowsize", "--sync", std::to_string(window), std::to_string(size.first),
                       std::to_string(size.second)},
                      server.display()),
              0);
    usleep(300'000);
    ExpectShowsTheEffect(Look(), what);
  }
  client->WatchRoot();
  Keys({"alt+Return"});
  usleep(300'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{true});
  Keys({"alt+Return"});
  usleep(300'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{false});
  ASSERT_TRUE(child.Running()) << "Alt+Enter ended the effect";
  Keys({"Tab"});
  ExpectCleanEnd("Tab");
}

// Closing the window and the end signals end the effect as a keystroke does.
TEST_F(WindowTest, ClosingTheWindowOrAnEndSignalEndsLikeAKey) {
  struct Case {
    const char* program;
    const char* how;
    int signo;  // 0: the window manager's close request
  } cases[] = {{"envface", "closing the window", 0}, {"litface", "SIGINT", SIGINT}, {"depthface", "SIGTERM", SIGTERM}};
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Launch(c.program));
    if (c.signo)
      child.Signal(c.signo);
    else
      client->RequestClose(window);
    ExpectCleanEnd(c.how);
  }
}

// A refused memory request or no VGA: one line on standard error naming what
// was lacking, status 1, nothing on standard output, no window left. Run in
// this process through the host's test seam.
TEST_F(WindowTest, ARefusedStartEndsWithOneLineAndNoWindow) {
  setenv("DISPLAY", server.display().c_str(), 1);
  for (const char* name : {"envface", "litface", "depthface"}) {
    const ProgramDesc& desc = *FindProgram(name);
    struct Fault {
      host::Faults faults;
      std::string lacking;  // what the line names
    };
    std::vector<Fault> faults = {{{0, false}, desc.ownWhat}};
    for (int i = 0; i < desc.blockCount; ++i) faults.push_back({{i + 1, false}, desc.blocks[i].what});
    faults.push_back({{-1, true}, "VGA"});
    for (const Fault& f : faults) {
      const std::string what = std::string(name) + " lacking " + f.lacking;
      const Outcome outcome = desktop::Run(desc, f.faults);
      EXPECT_EQ(outcome.status, 1) << what;
      EXPECT_EQ(outcome.out, "") << what;
      EXPECT_EQ(outcome.err.rfind(std::string(name) + ": ", 0), 0u) << what << ": " << outcome.err;
      EXPECT_NE(outcome.err.find(f.lacking), std::string::npos) << what << ": " << outcome.err;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << what << ": " << outcome.err;
      EXPECT_EQ(outcome.err.back(), '\n') << what;
      EXPECT_TRUE(WindowGone(name)) << what << ": the window stayed";
    }
  }
}

// Without any display the program says so in one line and ends at once.
TEST(NoDisplay, OneLineOnStandardErrorAndStatusOne) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
  } cases[] = {
      {"no display named", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
      {"a display nobody serves", {"DISPLAY=:999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
      {"SDL's dummy driver", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}},
  };
  const std::string dir = TempDir();
  for (const char* name : {"envface", "litface", "depthface"})
    for (const Case& c : cases) {
      Child child;
      ASSERT_TRUE(child.Start(std::string(MASK13_BIN_DIR) + "/" + name, c.env, dir + "/out", dir + "/err"));
      EXPECT_EQ(child.WaitExit(20), 1) << name << ", " << c.name;
      const std::string err = ReadFile(dir + "/err");
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ", " << c.name << ": " << err;
      EXPECT_EQ(err.rfind(std::string(name) + ": cannot open a window", 0), 0u) << err;
      EXPECT_NE(err.find("facecap"), std::string::npos) << err;
      EXPECT_EQ(ReadFile(dir + "/out"), "") << name << ", " << c.name;
    }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mask13::desktop::test
