// The programs' windows at other sizes, the other ways a run ends, and runs
// that cannot start.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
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

// `timeout` signals the program and then its process group, so two signals
// come at once; either way the effect ends as a keystroke ends it.
TEST_F(WindowTest, SignalsThatComeTogetherEndLikeAKey) {
  for (const char* signal : {"TERM", "INT", "HUP"})
    for (const char* name : {"envface", "litface", "depthface"}) {
      ASSERT_NO_FATAL_FAILURE(Launch(name, {}, {"timeout", "--preserve-status", "-s", signal, "1.5"}));
      ExpectCleanEnd(std::string("timeout -s ") + signal);
    }
}

// Credits that cannot be written: one line on standard error naming the
// cause, and status 1.
TEST_F(WindowTest, AnExitTextThatCannotBeWrittenGivesOneLineAndStatusOne) {
  struct Case {
    const char* how;
    std::string out;
    int error;
  } cases[] = {{"> /dev/full", "/dev/full", ENOSPC}, {">&-", Child::kClosed, EBADF}};
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Launch("litface", {}, {}, c.out));
    child.Signal(SIGTERM);
    EXPECT_EQ(child.WaitExit(10), 1) << c.how;
    const std::string err = ReadFile(dir + "/err");
    EXPECT_EQ(err, std::string("litface: cannot write the exit text to standard output: ") + strerror(c.error) + "\n")
        << c.how;
    EXPECT_TRUE(WindowGone("litface")) << c.how;
  }
}

// Made smaller than 320 x 240 by anyone, the window grows back to it.
TEST_F(WindowTest, TheWindowKeepsItsMinimumSize) {
  ASSERT_NO_FATAL_FAILURE(Launch("depthface"));
  ASSERT_EQ(RunTool({"xdotool", "windowmove", "--sync", std::to_string(window), "0", "0"}, server.display()), 0);
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{50, 50, 320, 240}, {200, 400, 320, 400}, {700, 100, 700, 240}};
  for (const Case& c : cases) {
    const std::string what = "made " + std::to_string(c.w) + " x " + std::to_string(c.h);
    RunTool({"xdotool", "windowsize", std::to_string(window), std::to_string(c.w), std::to_string(c.h)},
            server.display());
    int w = 0, h = 0;
    const double deadline = Seconds() + 3;
    while (client->Size(window, w, h) && (w != c.wantW || h != c.wantH) && Seconds() < deadline) usleep(20'000);
    EXPECT_EQ(w, c.wantW) << what;
    EXPECT_EQ(h, c.wantH) << what;
    usleep(200'000);
    // 1.2 window rows a frame row: four window rows in six mix two frame rows.
    ExpectShowsTheEffect(Look(), what, 0.9);
  }
  Keys({"q"});
  ExpectCleanEnd("q");
}

// A WAYLAND_DISPLAY left over from another session, beside a display that
// works: the window opens there and nothing is said about the other.
TEST_F(WindowTest, AStaleWaylandDisplayBesideAWorkingOneIsPassedOverInSilence) {
  ASSERT_NO_FATAL_FAILURE(Launch("envface", {"WAYLAND_DISPLAY=wayland-stale", "XDG_RUNTIME_DIR"}));
  ExpectShowsTheEffect(Look(), "with a stale WAYLAND_DISPLAY");
  child.Signal(SIGTERM);
  ExpectCleanEnd("SIGTERM");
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
      const Outcome outcome = desktop::Run(desc, {}, nullptr, f.faults);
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

// Without a display that opens, the program says so in one line that names
// the display it tried, and ends at once.
TEST(NoDisplay, OneLineOnStandardErrorAndStatusOne) {
  const std::string dir = TempDir();
  const std::string runtime = dir + "/runtime";  // a runtime directory with no compositor's socket in it
  std::filesystem::create_directory(runtime);
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> says;  // what the line names
  } cases[] = {
      {"no display named", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"no display named"}},
      {"a display nobody serves", {"DISPLAY=:999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {"X display :999"}},
      {"a stale WAYLAND_DISPLAY and no runtime directory",
       {"DISPLAY", "WAYLAND_DISPLAY=wayland-stale", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"},
       {"Wayland display wayland-stale", "XDG_RUNTIME_DIR"}},
      {"a stale WAYLAND_DISPLAY and a display nobody serves",
       {"DISPLAY=:999", "WAYLAND_DISPLAY=wayland-stale", "XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER"},
       {"X display :999", "Wayland display wayland-stale"}},
      {"SDL's dummy driver", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}, {"dummy"}},
  };
  for (const char* name : {"envface", "litface", "depthface"})
    for (const Case& c : cases) {
      Child child;
      ASSERT_TRUE(child.Start(std::string(MASK13_BIN_DIR) + "/" + name, c.env, dir + "/out", dir + "/err"));
      EXPECT_EQ(child.WaitExit(20), 1) << name << ", " << c.name;
      const std::string err = ReadFile(dir + "/err");
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ", " << c.name << ": " << err;
      EXPECT_EQ(err.rfind(std::string(name) + ": cannot open a window", 0), 0u) << err;
      for (const std::string& named : c.says) EXPECT_NE(err.find(named), std::string::npos) << c.name << ": " << err;
      EXPECT_NE(err.find("facecap"), std::string::npos) << err;
      EXPECT_EQ(ReadFile(dir + "/out"), "") << name << ", " << c.name;
    }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mask13::desktop::test
