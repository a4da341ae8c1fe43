// The programs as screensaver hacks, drawing into a window they did not
// make: one of the test's own, given by --window-id, and the root window.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/window_fixture.h"

// Last: Xlib defines None, which gtest uses as a name.
#include <X11/Xlib.h>

namespace mask13::desktop::test {
namespace {

class HackTest : public XWindowTest {
 protected:
  // Runs `name` with `args` as a hack; its first frames are given time.
  void StartHack(const std::string& name, std::vector<std::string> args, std::vector<std::string> env = {}) {
    program = name;
    args.insert(args.begin(), ProgramPath(name));
    env.push_back("DISPLAY=" + server.display());
    ASSERT_TRUE(child.Start(args, env, dir + "/out", dir + "/err"));
    usleep(800'000);
    ASSERT_TRUE(child.Running()) << name << " ended at once: " << ReadFile(dir + "/err");
  }

  // The run ended as a hack's ends: status 0, and nothing written at all.
  void ExpectQuietEnd(const std::string& how) {
    EXPECT_EQ(child.WaitExit(10), 0) << program << " after " << how << ": " << ReadFile(dir + "/err");
    EXPECT_EQ(ReadFile(dir + "/out"), "") << program << " after " << how;
    EXPECT_EQ(ReadFile(dir + "/err"), "") << program << " after " << how;
  }

  // A look at the window once it shows the effect; a loaded machine may
  // take a while over the first frames or a resize. After 30 s, the last look.
  Shot LookFor(double agreeing) {
    const double deadline = Seconds() + 30;  // a loaded machine
    Shot s = Look();
    while ((s.match.agreeing < agreeing || s.match.barsLit > 0.001) && Seconds() < deadline) {
      usleep(100'000);
      s = Look();
    }
    return s;
  }

};

// The share of frame pixels a look must find, as the window tests ask: at
// less than two window pixels a frame pixel, many a centre lies in a mixed
// pixel; at less than one, each window pixel shows the frame pixel nearest
// its own centre, not the one the look reads.
double Agreeing(int w, int h) {
  const double scale = std::min(w / 320.0, h / 240.0);
  return scale >= 2 ? 0.97 : scale >= 1 ? 0.9 : 0.6;
}

// Given a window, the hack fills it as the program's own window is filled,
// letterboxed in black, and follows it when it is resized. It makes no
// window, takes no keys, and ends without a word when the window goes.
TEST_F(HackTest, FillsTheWindowItIsGivenAndEndsWhenItGoes) {
  const unsigned long given = MakeWindow(500, 300);
  client->WatchRoot();
  client->WindowsMade();
  ASSERT_NO_FATAL_FAILURE(StartHack("envface", {"--window-id", WindowIdText(given)}));
  window = given;
  ExpectShowsTheEffect(LookFor(Agreeing(500, 300)), "500 x 300", Agreeing(500, 300));
  EXPECT_EQ(client->WindowsMade(), 0) << "the hack made a window of its own";
  for (const auto& size : {std::pair{300, 420}, std::pair{640, 480}, std::pair{200, 150}}) {
    const std::string what = "resized to " + std::to_string(size.first) + " x " + std::to_string(size.second);
    XResizeWindow(x, given, unsigned(size.first), unsigned(size.second));
    XSync(x, False);
    ExpectShowsTheEffect(LookFor(Agreeing(size.first, size.second)), what, Agreeing(size.first, size.second));
  }
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(given)}, server.display()), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "40", "q", "F11", "Escape"}, server.display()), 0);
  usleep(300'000);
  EXPECT_TRUE(child.Running()) << "a key ended the hack";
  XDestroyWindow(x, given);
  XSync(x, False);
  ExpectQuietEnd("its window was destroyed");
}

// The window given by decimal id works as by hex, and a window that is not
// yet mapped is drawn into once it is.
TEST_F(HackTest, TakesADecimalIdAndAWindowShownLater) {
  const unsigned long given = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 400, 300, 0, 0, 0);
  XSync(x, False);
  ASSERT_NO_FATAL_FAILURE(StartHack("litface", {"--window-id=" + std::to_string(given)}));
  XMapWindow(x, given);
  XSync(x, False);
  window = given;
  ExpectShowsTheEffect(LookFor(Agreeing(400, 300)), "mapped after the start", Agreeing(400, 300));
  child.Signal(SIGTERM);
  ExpectQuietEnd("SIGTERM");
}

// --root draws on the root window when no screensaver names one, and each
// end signal ends the hack with status 0 and no credits.
TEST_F(HackTest, OnTheRootEndSignalsEndItQuietly) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string how = strsignal(signo);
    ASSERT_NO_FATAL_FAILURE(StartHack("depthface", {"--root"}, {"XSCREENSAVER_WINDOW"}));
    window = DefaultRootWindow(x);
    ExpectShowsTheEffect(LookFor(0.97), "the root window before " + how);
    child.Signal(signo);
    ExpectQuietEnd(how);
  }
}

// With XSCREENSAVER_WINDOW set, --root draws there and leaves the root alone.
TEST_F(HackTest, RootMeansTheScreensaversWindowWhenItNamesOne) {
  const unsigned long saver = MakeWindow(320, 400);
  const std::optional<Image> before = client->Grab(DefaultRootWindow(x));
  ASSERT_TRUE(before);
  ASSERT_NO_FATAL_FAILURE(StartHack("envface", {"--root"}, {"XSCREENSAVER_WINDOW=" + WindowIdText(saver)}));
  window = saver;
  ExpectShowsTheEffect(LookFor(Agreeing(320, 400)), "XSCREENSAVER_WINDOW", Agreeing(320, 400));
  // Beside the screensaver's window the root keeps what it showed.
  const std::optional<Image> after = client->Grab(DefaultRootWindow(x));
  ASSERT_TRUE(after);
  int changed = 0;
  for (int y = 0; y < after->h; ++y)
    for (int px = 320; px < after->w; ++px) changed += !std::equal(after->At(px, y), after->At(px, y) + 3, before->At(px, y));
  EXPECT_EQ(changed, 0) << "the hack drew on the root";
  child.Signal(SIGTERM);
  ExpectQuietEnd("SIGTERM");
}

// A window that cannot be drawn into: one line naming it, and status 1; a
// --window-id that is not a number is a usage error, status 2.
TEST_F(HackTest, AWindowThatIsNotThereGivesOneLine) {
  const std::string none = ProgramPath("litface");
  struct Case {
    std::vector<std::string> args, env;
    int status;
    std::string line;
  } cases[] = {
      {{"--window-id", "0x3fffff7"}, {}, 1, "litface: cannot draw as a hack: --window-id 0x3fffff7 names no window on this display"},
      {{"--window-id", "0"}, {}, 1, "litface: cannot draw as a hack: --window-id 0x0 names no window on this display"},
      {{"--root"}, {"XSCREENSAVER_WINDOW=12345"}, 1,
       "litface: cannot draw as a hack: XSCREENSAVER_WINDOW 12345 names no window on this display"},
      {{"--root"}, {"XSCREENSAVER_WINDOW=window"}, 1,
       "litface: cannot draw as a hack: XSCREENSAVER_WINDOW is not a window id: 'window'"},
      {{"--root"}, {"DISPLAY", "WAYLAND_DISPLAY"}, 1,
       "litface: cannot draw as a hack: no display named (DISPLAY and WAYLAND_DISPLAY are unset)"},
      {{"--root"}, {"DISPLAY=:999"}, 1, "litface: cannot draw as a hack: the X display :999 cannot be opened"},
      {{"--window-id", "0x12g"}, {}, 2,
       "litface: --window-id needs an X window id, decimal or 0x hex, not '0x12g'; usage: litface [--fullscreen] "
       "[--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {none};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = {"DISPLAY=" + server.display(), "XSCREENSAVER_WINDOW"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    ASSERT_TRUE(child.Start(argv, env, dir + "/out", dir + "/err"));
    EXPECT_EQ(child.WaitExit(10), c.status) << c.line;
    EXPECT_EQ(ReadFile(dir + "/err"), c.line + "\n");
    EXPECT_EQ(ReadFile(dir + "/out"), "") << c.line;
  }
}

// The processes running `path`, by their executables.
std::vector<pid_t> Running(const std::string& path) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (!error && exe == path) found.push_back(pid_t(std::stoi(name)));
  }
  return found;
}

// Debian's XScreenSaver runs the hack as it runs any: listed in the
// .xscreensaver of a HOME of the test's own and selected alone, started by
// xscreensaver-command -activate, drawing on the screen until -deactivate
// ends it. XScreenSaver launches no hack as root, so as root the test runs
// it as nobody. What the hack writes goes to XScreenSaver's own output.
TEST_F(HackTest, RunByXScreenSaver) {
  ASSERT_EQ(system("command -v xscreensaver xscreensaver-command >/dev/null"), 0)
      << "XScreenSaver is not installed (scripts/setup.sh installs it)";
  // A copy in the test's HOME, which XScreenSaver's user can run wherever
  // the build lies (a build under /root is closed to nobody).
  const std::string hack = dir + "/litface";
  std::filesystem::copy_file(ProgramPath("litface"), hack);
  std::filesystem::permissions(hack, std::filesystem::perms(0755));
  program = "litface";
  {
    std::ofstream settings(dir + "/.xscreensaver");
    settings << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\nfade: False\nunfade: False\n"
                "splash: False\ndpmsEnabled: False\n"
                "programs: \"mask13 litface\" " << hack << " --root \\n\n";
  }
  std::vector<std::string> argv = {"xscreensaver", "--no-splash"};
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to run XScreenSaver as";
    ASSERT_EQ(chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown((dir + "/.xscreensaver").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                               "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
  }
  Child saver;
  ASSERT_TRUE(saver.Start(argv, {"HOME=" + dir, "DISPLAY=" + server.display(), "XSCREENSAVER_WINDOW"},
                          dir + "/saver.out", dir + "/saver.err"));
  // -activate fails until XScreenSaver has started.
  double deadline = Seconds() + 15;
  while (RunTool({"xscreensaver-command", "-activate"}, server.display()) != 0 && Seconds() < deadline) {
    ASSERT_TRUE(saver.Running()) << "xscreensaver ended: " << ReadFile(dir + "/saver.err");
    usleep(200'000);
  }
  std::vector<pid_t> hacks;
  deadline = Seconds() + 15;
  while ((hacks = Running(hack)).empty() && Seconds() < deadline) usleep(50'000);
  // On a loaded machine XScreenSaver may start the hack again as it blanks.
  ASSERT_FALSE(hacks.empty()) << "XScreenSaver ran no litface: " << ReadFile(dir + "/saver.err");
  usleep(800'000);
  window = DefaultRootWindow(x);
  ExpectShowsTheEffect(LookFor(0.97), "the screen under XScreenSaver");
  ASSERT_EQ(RunTool({"xscreensaver-command", "-deactivate"}, server.display()), 0);
  deadline = Seconds() + 10;
  while (!Running(hack).empty() && Seconds() < deadline) usleep(50'000);
  EXPECT_TRUE(Running(hack).empty()) << "the hack outlived -deactivate";
  EXPECT_TRUE(saver.Running()) << ReadFile(dir + "/saver.err");
  saver.Stop();
  const std::string said = ReadFile(dir + "/saver.out") + ReadFile(dir + "/saver.err");
  EXPECT_EQ(said.find(ReferenceOf("litface").exitText.substr(0, 40)), std::string::npos) << "credits: " << said;
  EXPECT_EQ(said.find("litface"), std::string::npos) << "the hack wrote: " << said;
}

}  // namespace
}  // namespace mask13::desktop::test
