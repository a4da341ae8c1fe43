// The window programs and the hacks against an X server that does them no
// favours: a window that goes the moment it has been resized, windows that
// cannot be drawn into, displays of colour maps or 10-bit channels, a server
// that goes away mid-run. Each ends in the program's own one line, or, where
// the window simply went, quietly.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/window_fixture.h"

// Last: Xlib defines None, which gtest uses as a name.
#include <X11/Xlib.h>

namespace mask13::desktop::test {
namespace {

// What a finished run left: its status and its two streams.
struct Ended {
  int status;
  std::string out, err;
};

class XFaults : public XWindowTest {
 protected:
  // Runs a program to its end (at most 15 s) on `display`, with no
  // XSCREENSAVER_WINDOW unless `env` sets one.
  Ended RunToEnd(std::vector<std::string> argv, const std::string& display, std::vector<std::string> env = {}) {
    env.insert(env.begin(), {"DISPLAY=" + display, "XSCREENSAVER_WINDOW"});  // `env` may change either
    Child run;
    EXPECT_TRUE(run.Start(argv, env, dir + "/out", dir + "/err"));
    const int status = run.WaitExit(15);
    return {status, ReadFile(dir + "/out"), ReadFile(dir + "/err")};
  }

  // Whether the window shows anything but the white it was made with: the
  // hack has drawn into it.
  bool Drawn(unsigned long given) {
    const std::optional<Image> shot = client->Grab(given);
    return shot && std::any_of(shot->rgb.begin(), shot->rgb.end(), [](uint8_t c) { return c != 255; });
  }

};

// Each new size makes SDL free its GC for the window and make another; a
// window destroyed just after a resize leaves SDL a GC that never was to
// free, whose error Xlib would report and end the process on. Every round
// ends as the window's going ends a hack: status 0, nothing written.
TEST_F(XFaults, AWindowResizedAndDestroyedAtOnceEndsTheHackQuietly) {
  const int kRounds = 16;
  int drawnRounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string what = "round " + std::to_string(round);
    const unsigned long given = MakeWindow(400, 300);
    ASSERT_TRUE(child.Start({ProgramPath("litface"), "--window-id", WindowIdText(given)},
                            {"DISPLAY=" + server.display(), "XSCREENSAVER_WINDOW"}, dir + "/out", dir + "/err"));
    const double deadline = Seconds() + 10;
    while (!Drawn(given) && Seconds() < deadline && child.Running()) usleep(20'000);
    drawnRounds += Drawn(given);
    XResizeWindow(x, given, 520 + round, 390);
    XSync(x, False);
    usleep(useconds_t(round % 5) * 5'000);  // 0 to 20 ms
    XDestroyWindow(x, given);
    XSync(x, False);
    EXPECT_EQ(child.WaitExit(10), 0) << what << ": " << ReadFile(dir + "/err");
    EXPECT_EQ(ReadFile(dir + "/err"), "") << what;
    EXPECT_EQ(ReadFile(dir + "/out"), "") << what;
    child.Stop();
  }
  // The race is run only where the hack was drawing when its window went.
  EXPECT_EQ(drawnRounds, kRounds) << "rounds in which the hack drew before the window went";
}

// A window that no hack can draw into, or a window id or XSCREENSAVER_WINDOW
// that a terminal would act on: one line naming it, status 1 (2 for a bad
// command line), nothing on standard output.
TEST_F(XFaults, WindowsThatCannotBeDrawnIntoGiveOneLine) {
  XSetWindowAttributes none = {};
  const unsigned long inputOnly =
      XCreateWindow(x, DefaultRootWindow(x), 0, 0, 200, 200, 0, 0, InputOnly, CopyFromParent, 0, &none);
  XMapWindow(x, inputOnly);
  // 24000 x 24000 pixels of 4 bytes are over 2 GiB.
  const unsigned long huge = MakeWindow(24000, 24000);
  struct Case {
    std::vector<std::string> args, env;
    int status;
    std::string line;  // the whole line, or its start where it ends in SDL's words
    bool whole;
  } cases[] = {
      {{"--window-id", WindowIdText(inputOnly)}, {}, 1,
       "litface: cannot draw as a hack: --window-id " + WindowIdText(inputOnly) + " is an input-only window, which shows nothing",
       true},
      {{"--root"}, {"XSCREENSAVER_WINDOW=" + WindowIdText(inputOnly)}, 1,
       "litface: cannot draw as a hack: XSCREENSAVER_WINDOW " + WindowIdText(inputOnly) +
           " is an input-only window, which shows nothing",
       true},
      {{"--window-id", WindowIdText(huge)}, {}, 1,
       "litface: cannot draw as a hack: the window's 24000 x 24000 pixels are 2 GiB or more, more than SDL draws "
       "into",
       true},
      {{"--root"}, {"XSCREENSAVER_WINDOW=12\n34\x1b[2J"}, 1,
       "litface: cannot draw as a hack: XSCREENSAVER_WINDOW is not a window id: $'12\\n34\\x1b[2J'", true},
      {{"--window-id", "0x1\r"}, {}, 2,
       "litface: --window-id needs an X window id, decimal or 0x hex, not $'0x1\\r'; usage: litface [--fullscreen] "
       "[--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]",
       true},
      {{"--root"}, {"DISPLAY=:9\n9"}, 1, "litface: cannot draw as a hack: the X display $':9\\n9' cannot be opened",
       true},
  };
  XSync(x, False);
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ProgramPath("litface")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Ended e = RunToEnd(argv, server.display(), c.env);
    EXPECT_EQ(e.status, c.status) << c.line;
    EXPECT_EQ(e.out, "") << c.line;
    if (c.whole) {
      EXPECT_EQ(e.err, c.line + "\n");
    } else {
      EXPECT_EQ(e.err.rfind(c.line, 0), 0u) << e.err;
      EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
    }
  }
}

// On a display of 8 bits a pixel (colour maps) or of 10-bit channels, SDL
// has no pixel format to draw the window in: the program's window, --root
// and --window-id each say so in one line, status 1, as when no window can
// be opened, instead of showing one colour for ever.
TEST_F(XFaults, DisplaysSdlCannotDrawOnGiveOneLine) {
  for (int depth : {8, 30}) {
    XServer odd;
    std::string problem;
    ASSERT_TRUE(odd.Start(problem, 800, 600, depth)) << problem;
    ::Display* d = XOpenDisplay(odd.display().c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(DefaultDepth(d, DefaultScreen(d)), depth);
    const unsigned long given = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(d, given);
    XSync(d, False);
    struct Case {
      std::vector<std::string> args;
      std::string start;
    } cases[] = {
        {{}, "litface: cannot open a window: SDL cannot draw into a window of "},
        {{"--root"}, "litface: cannot draw as a hack: SDL cannot draw into a window of "},
        {{"--window-id", WindowIdText(given)}, "litface: cannot draw as a hack: SDL cannot draw into a window of "},
    };
    for (const Case& c : cases) {
      const std::string what = std::to_string(depth) + "-bit display, litface" + (c.args.empty() ? "" : " " + c.args[0]);
      std::vector<std::string> argv = {ProgramPath("litface")};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      const Ended e = RunToEnd(argv, odd.display());
      EXPECT_EQ(e.status, 1) << what;
      EXPECT_EQ(e.out, "") << what;
      EXPECT_EQ(e.err.rfind(c.start, 0), 0u) << what << ": " << e.err;
      EXPECT_NE(e.err.find("a display of 15, 16, 24 or 32 bits it can"), std::string::npos) << what << ": " << e.err;
      EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << what << ": " << e.err;
    }
    XCloseDisplay(d);
  }
}

// The X server going away mid-run ends it as a closed window does, the
// credits on standard output (a hack prints none), and the program says
// why in its own line, status 1; Xlib's own words are not written.
TEST_F(XFaults, ALostDisplayEndsTheRunWithTheProgramsLine) {
  for (const bool hack : {false, true}) {
    const std::string what = hack ? "litface --root" : "litface in its own window";
    auto lost = std::make_unique<XServer>();
    std::string problem;
    ASSERT_TRUE(lost->Start(problem)) << problem;
    const std::string display = lost->display();
    std::vector<std::string> argv = {ProgramPath("litface")};
    if (hack) argv.push_back("--root");
    {
      // The effect under way: its window shown, or the root drawn on. The
      // look is closed before the server goes.
      XClient look(display);
      ASSERT_TRUE(look.ok());
      const std::optional<Image> before = look.Grab(look.Root());
      ASSERT_TRUE(before);
      ASSERT_TRUE(child.Start(argv, {"DISPLAY=" + display, "XSCREENSAVER_WINDOW"}, dir + "/out", dir + "/err"));
      auto started = [&] {
        if (!hack) return look.FindShown("litface") != 0;
        const std::optional<Image> now = look.Grab(look.Root());
        return now && now->rgb != before->rgb;
      };
      const double deadline = Seconds() + 15;
      while (!started() && Seconds() < deadline && child.Running()) usleep(50'000);
      ASSERT_TRUE(started()) << what << " did not start: " << ReadFile(dir + "/err");
    }
    usleep(300'000);  // the first frames
    ASSERT_TRUE(child.Running()) << what << ": " << ReadFile(dir + "/err");
    lost.reset();  // the server ends
    EXPECT_EQ(child.WaitExit(15), 1) << what << ": " << ReadFile(dir + "/err");
    EXPECT_EQ(ReadFile(dir + "/out"), hack ? "" : ReferenceOf("litface").exitText) << what;
    EXPECT_EQ(ReadFile(dir + "/err"), "litface: the connection to the X display " + display + " was lost\n") << what;
    child.Stop();
  }
}

}  // namespace
}  // namespace mask13::desktop::test
