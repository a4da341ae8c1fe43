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
#include <regex>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "programs/programs.h"
#include "tests/desktop/window_fixture.h"
#include "tools/facecap/capture.h"
#include "version.h"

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
    ExpectShowsTheEffect(LookShown(), what);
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

// F12 and Print Screen save the frame on screen in the working directory,
// named after its number in the run: it is facecap's frame of that number
// in the cycle. Each saved frame is told in one line on standard error, and
// the effect runs on.
TEST_F(WindowTest, F12AndPrintScreenSaveTheFrameOnScreen) {
  for (const char* name : {"envface", "depthface"}) {
    ASSERT_NO_FATAL_FAILURE(Launch(name));
    Keys({"F12"});
    usleep(300'000);
    Keys({"Print"});
    usleep(300'000);
    ASSERT_TRUE(child.Running()) << name << ": a saved frame ended the effect";
    ExpectShowsTheEffect(LookShown(), "after two saved frames");
    Keys({"Escape"});
    EXPECT_EQ(child.WaitExit(10), 0) << name;
    EXPECT_EQ(ReadFile(dir + "/out"), ReferenceOf(name).exitText) << name;
    const std::string err = ReadFile(dir + "/err");
    const std::regex line(std::string(name) + ": saved frame ([0-9]+) as (/[^\n]*/(" + name + "-[0-9]{5}\\.png))\n");
    int saved = 0;
    int64_t last = -1;
    for (std::sregex_iterator m(err.begin(), err.end(), line), end; m != end; ++m, ++saved) {
      const int64_t frame = std::stoll((*m)[1]);
      EXPECT_GT(frame, last) << name << ": frames saved in order";
      last = frame;
      EXPECT_EQ((*m)[2].str(), std::filesystem::canonical(dir).string() + "/" + (*m)[3].str()) << err;
      char wanted[32];
      snprintf(wanted, sizeof wanted, "%s-%05lld.png", name, static_cast<long long>(frame));
      EXPECT_EQ((*m)[3].str(), wanted);
      ASSERT_NO_FATAL_FAILURE(ExpectSavedFrame((*m)[2], name, frame));
    }
    EXPECT_EQ(saved, 2) << name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".png") std::filesystem::remove(entry.path());
  }
}

// The frames saved so far, by the lines on standard error.
std::vector<int64_t> SavedFrames(const std::string& err) {
  std::vector<int64_t> frames;
  const std::regex line(": saved frame ([0-9]+) as ");
  for (std::sregex_iterator m(err.begin(), err.end(), line), end; m != end; ++m) frames.push_back(std::stoll((*m)[1]));
  return frames;
}

// F11 switches fullscreen and back, as Alt+Enter does, and the effect runs
// on; --fullscreen starts fullscreen. The test's X server has no window
// manager to carry the switch out, so the requests are what is checked, and
// frames saved before and after show the effect running.
TEST_F(WindowTest, F11SwitchesFullscreenAndFullscreenStartsThere) {
  client->WatchRoot();
  ASSERT_NO_FATAL_FAILURE(Launch("envface"));
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{});
  Keys({"F12"});
  Keys({"F11"});
  usleep(300'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{true});
  Keys({"F12"});
  Keys({"F11"});
  usleep(300'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{false});
  Keys({"F12"});
  usleep(200'000);
  ASSERT_TRUE(child.Running()) << "F11 ended the effect";
  const std::vector<int64_t> frames = SavedFrames(ReadFile(dir + "/err"));
  ASSERT_EQ(frames.size(), 3u) << ReadFile(dir + "/err");
  EXPECT_LT(frames[0], frames[1]) << "the effect stopped in fullscreen";
  EXPECT_LT(frames[1], frames[2]) << "the effect stopped after fullscreen";
  child.Signal(SIGTERM);
  EXPECT_EQ(child.WaitExit(10), 0);

  client->WatchRoot();
  ASSERT_NO_FATAL_FAILURE(Launch("litface", {}, {}, std::nullopt, {"--fullscreen"}));
  usleep(200'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{true}) << "--fullscreen";
  Keys({"F11"});
  usleep(300'000);
  EXPECT_EQ(client->FullscreenRequests(window), std::vector<bool>{false}) << "F11 after --fullscreen";
  Keys({"F12"});
  usleep(200'000);
  Keys({"F12"});
  usleep(200'000);
  const std::vector<int64_t> later = SavedFrames(ReadFile(dir + "/err"));
  ASSERT_EQ(later.size(), 2u) << ReadFile(dir + "/err");
  EXPECT_LT(later[0], later[1]) << "the effect does not run after --fullscreen";
  Keys({"space"});
  EXPECT_EQ(child.WaitExit(10), 0);
  EXPECT_EQ(ReadFile(dir + "/out"), ReferenceOf("litface").exitText);
}

// --window opens the window at that size; the picture keeps its shape in it.
TEST_F(WindowTest, WindowOpensAtTheSizeAskedFor) {
  for (const auto& [size, w, h] : {std::tuple{"500x400", 500, 400}, std::tuple{"700x360", 700, 360}}) {
    ASSERT_NO_FATAL_FAILURE(Launch("depthface", {}, {}, std::nullopt, {"--window", size}));
    int gotW = 0, gotH = 0;
    ASSERT_TRUE(client->Size(window, gotW, gotH));
    EXPECT_EQ(gotW, w) << size;
    EXPECT_EQ(gotH, h) << size;
    ExpectShowsTheEffect(LookShown(0.9), std::string("--window ") + size, 0.9);
    Keys({"x"});
    ExpectCleanEnd("x");
  }
}

// Pause holds the picture as a PC's BIOS holds the machine; the next key
// only resumes the effect, and the one after ends it.
TEST_F(WindowTest, PauseHoldsThePictureUntilTheNextKey) {
  ASSERT_NO_FATAL_FAILURE(Launch("litface"));
  Keys({"Pause"});
  usleep(200'000);
  const Shot held = Look();
  usleep(500'000);
  const Shot still = Look();
  ExpectShowsTheEffect(held, "paused");
  EXPECT_EQ(still.match.frame, held.match.frame) << "the picture moved during the pause";
  EXPECT_GE(still.match.exact, 0.99) << "paused";
  Keys({"a"});
  usleep(400'000);
  ASSERT_TRUE(child.Running()) << "the key that ended the pause ended the effect";
  Shot resumed = Look();
  for (const double deadline = Seconds() + 20; resumed.match.frame == held.match.frame && Seconds() < deadline;) {
    usleep(100'000);
    resumed = Look();
  }
  ExpectShowsTheEffect(resumed, "resumed");
  EXPECT_NE(resumed.match.frame, held.match.frame) << "the effect did not resume";
  Keys({"b"});
  ExpectCleanEnd("b after the pause");
}

// A window another one covered is drawn again when it is uncovered: all of
// it, whether the picture is held by Pause or runs on (where each frame
// sends only what changed, the face, and the rest would stay as the cover
// left it).
TEST_F(WindowTest, AnUncoveredWindowShowsThePictureAgain) {
  ASSERT_NO_FATAL_FAILURE(Launch("envface"));
  for (const bool paused : {true, false}) {
    const std::string what = paused ? "uncovered while paused" : "uncovered while running";
    if (paused) Keys({"Pause"});
    usleep(300'000);
    ASSERT_TRUE(client->Cover(window)) << what;
    // The program answers the expose in its next frame.
    ExpectShowsTheEffect(LookShown(), what);
    if (paused) Keys({"a"});  // resumes only
  }
  ASSERT_TRUE(child.Running()) << "the key that ended the pause ended the effect";
  Keys({"q"});
  ExpectCleanEnd("q");
}

// A command line the program cannot use: one line on standard error naming
// what is wrong and how the program is used, status 2, nothing on standard
// output, and no window made at all. Made by a good command line, the
// window shows that the check sees windows.
TEST_F(WindowTest, ABadCommandLineOpensNoWindow) {
  struct Case {
    std::vector<std::string> args;
    const char* names;
  } cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"--window", "100x100"}, "--window 100x100"},
      {{"--window"}, "--window needs a size"},
      {{"--fullscreen", "picture.png"}, "unexpected argument 'picture.png'"},
  };
  for (const Case& c : cases) {
    client->WatchRoot();
    std::vector<std::string> argv = {ProgramPath("envface")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(child.Start(argv, {"DISPLAY=" + server.display()}, dir + "/out", dir + "/err"));
    EXPECT_EQ(child.WaitExit(10), 2) << c.names;
    const std::string err = ReadFile(dir + "/err");
    EXPECT_EQ(err, std::string("envface: ") + err.substr(9, err.find(';') - 9) +
                       "; usage: envface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]\n")
        << err;
    EXPECT_NE(err.find(c.names), std::string::npos) << err;
    EXPECT_EQ(ReadFile(dir + "/out"), "") << c.names;
    EXPECT_EQ(client->WindowsMade(), 0) << c.names << ": a window was made";
  }
  client->WatchRoot();
  ASSERT_NO_FATAL_FAILURE(Launch("envface", {}, {}, std::nullopt, {"--window", "640x480"}));
  EXPECT_GE(client->WindowsMade(), 1) << "a good command line";
  Keys({"q"});
  ExpectCleanEnd("q");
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
      ASSERT_NO_FATAL_FAILURE(Launch(name, {}, {"timeout", "--preserve-status", "-s", signal, "6"}));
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
    const double deadline = Seconds() + 20;
    while (client->Size(window, w, h) && (w != c.wantW || h != c.wantH) && Seconds() < deadline) usleep(20'000);
    EXPECT_EQ(w, c.wantW) << what;
    EXPECT_EQ(h, c.wantH) << what;
    usleep(200'000);
    // 1.2 window rows a frame row: four window rows in six mix two frame rows.
    ExpectShowsTheEffect(LookShown(0.9), what, 0.9);
  }
  Keys({"q"});
  ExpectCleanEnd("q");
}

// A WAYLAND_DISPLAY left over from another session, beside a display that
// works: the window opens there and nothing is said about the other.
TEST_F(WindowTest, AStaleWaylandDisplayBesideAWorkingOneIsPassedOverInSilence) {
  ASSERT_NO_FATAL_FAILURE(Launch("envface", {"WAYLAND_DISPLAY=wayland-stale", "XDG_RUNTIME_DIR"}));
  ExpectShowsTheEffect(LookShown(), "with a stale WAYLAND_DISPLAY");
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
      pc::Faults faults;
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

// --help and --version need no display: they answer on standard output and
// the program ends with status 0.
TEST(NoDisplay, HelpAndVersionAnswerWithoutOne) {
  const std::string dir = TempDir();
  for (const char* name : {"envface", "litface", "depthface"})
    for (const char* option : {"--help", "--version", "-h"}) {
      Child child;
      ASSERT_TRUE(child.Start({ProgramPath(name), option},
                              {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir + "/out", dir + "/err"));
      EXPECT_EQ(child.WaitExit(10), 0) << name << " " << option;
      const std::string out = ReadFile(dir + "/out");
      if (std::string(option) == "--version")
        EXPECT_EQ(out, std::string(name) + " (mask13) " + MASK13_VERSION + "\n");
      else
        EXPECT_EQ(out.rfind(std::string("usage: ") + name + " [--fullscreen] [--window WxH] [--crt]\n", 0), 0u) << out;
      EXPECT_EQ(ReadFile(dir + "/err"), "") << name << " " << option;
    }
  std::filesystem::remove_all(dir);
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
      ASSERT_TRUE(child.Start(ProgramPath(name), c.env, dir + "/out", dir + "/err"));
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
