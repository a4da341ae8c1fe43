// The Windows programs and screensavers under wine, on an X server of the
// test's own: the same frames as facecap's in their windows, the keys that
// end them, the credits where they were sent, the screensaver's modes, and
// the command lines they refuse. Every test shares the wine prefix that the
// run made once (windows_wine_prefix).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "tests/desktop/window_fixture.h"
#include "tests/desktop/xsession.h"
#include "tests/windows/wine_fixture.h"
#include "version.h"

namespace mask13::windows::test {
namespace {

using desktop::test::Child;
using desktop::test::Identify;
using desktop::test::Image;
using desktop::test::ReadFile;
using desktop::test::ReferenceOf;
using desktop::test::RunTool;
using desktop::test::Seconds;

// Text as a Windows program writes it to a file: lines end in CR LF.
std::string WindowsText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class WineTest : public WineWindowTest {
 protected:
  WineTest() : WineWindowTest(MASK13_WINE_PREFIX) {}

  desktop::test::Shot Look() {
    desktop::test::Shot s;
    s.before = Seconds();
    std::optional<Image> image = client->Grab(window);
    s.after = Seconds();
    if (image) s.match = Identify(*image, ReferenceOf(program));
    return s;
  }

  void ExpectShowsTheEffect(const desktop::test::Shot& s, const std::string& what, double agreeing = 0.97) {
    EXPECT_GE(s.match.agreeing, agreeing) << program << ", " << what << ": best match frame " << s.match.frame;
    EXPECT_LE(s.match.barsLit, 0.001) << program << ", " << what << ": the letterbox is not black";
  }

  // The lines on standard error that tell a saved frame.
  int FramesTold() {
    const std::string err = ReadFile(dir + "/err");
    int lines = 0;
    for (size_t at = err.find(" saved frame "); at != std::string::npos; at = err.find(" saved frame ", at + 1)) ++lines;
    return lines;
  }

  // Waits until `lines` frames are told: false if the program ended first
  // or a loaded machine took more than 20 s.
  bool WaitFramesTold(int lines) {
    const double deadline = Seconds() + 20;
    while (FramesTold() < lines && child.Running() && Seconds() < deadline) usleep(50'000);
    return FramesTold() >= lines;
  }

  // Types F12 and waits for the line that tells the frame saved: true once
  // it came, false if the program ended first.
  bool SaveAFrame() {
    const int before = FramesTold();
    Keys({"F12"});
    return WaitFramesTold(before + 1);
  }

  bool WindowGone(const std::string& title) {
    const double deadline = Seconds() + 5;
    while (client->FindShown(title) && Seconds() < deadline) usleep(50'000);
    return client->FindShown(title) == 0;
  }

  // Status 0, the credits in the redirected file as Windows text, nothing on
  // standard error, the window gone.
  void ExpectCleanEnd(const std::string& how) {
    EXPECT_EQ(child.WaitExit(20), 0) << program << " after " << how;
    EXPECT_EQ(ReadFile(dir + "/out"), WindowsText(ReferenceOf(program).exitText)) << program << " after " << how;
    EXPECT_EQ(ReadFile(dir + "/err"), "") << program << " after " << how;
    EXPECT_TRUE(WindowGone(program)) << program << " left its window after " << how;
  }
};

// Each program's window shows facecap's frames, scaled sharp into the 4:3
// area with black bars, at the size asked for; a key ends it with status 0
// and the credits in the file that standard output was sent to.
TEST_F(WineTest, EachWindowShowsTheEffectAtTwoSizesAndAKeyEndsIt) {
  for (const char* name : {"envface", "litface", "depthface"})
    for (const auto& [size, w, h, agreeing] : {std::tuple{"640x480", 640, 480, 0.97}, std::tuple{"560x300", 560, 300, 0.9}}) {
      const std::string what = std::string(name) + " --window " + size;
      ASSERT_NO_FATAL_FAILURE(Start(std::string(name) + ".exe", {"--window", size}));
      ASSERT_NO_FATAL_FAILURE(WaitForWindow(name));
      int gotW = 0, gotH = 0;
      ASSERT_TRUE(client->Size(window, gotW, gotH));
      EXPECT_EQ(gotW, w) << what;
      EXPECT_EQ(gotH, h) << what;
      ExpectShowsTheEffect(Look(), what, agreeing);
      Keys({"a"});
      ExpectCleanEnd(what + ", a");
    }
}

// The VGA monitor look (--crt) on a screen with room for 1600 x 1200.
class WineCrtTest : public WineTest {
 protected:
  WineCrtTest() {
    screenW = 1700;
    screenH = 1300;
  }
};

// With --crt each window shows the scan lines, to within 1 a channel of the
// look's model computed from facecap's frames, at 2.4 and at 3 rows a line.
TEST_F(WineCrtTest, TheWindowShowsTheScanLinesAtTwoSizes) {
  for (const char* size : {"1280x960", "1600x1200"}) {
    const std::string what = std::string("litface.exe --crt --window ") + size;
    ASSERT_NO_FATAL_FAILURE(Start("litface.exe", {"--crt", "--window", size}));
    program = "litface";
    const double deadline = Seconds() + 40;
    while (!(window = client->FindShown(program)) && Seconds() < deadline && child.Running()) usleep(50'000);
    ASSERT_NE(window, 0ul) << what << ": no window; standard error: " << ReadFile(dir + "/err");
    desktop::test::CrtMatch m;
    do {
      std::optional<Image> image = client->Grab(window);
      if (image) m = desktop::test::IdentifyCrt(*image, ReferenceOf(program));
    } while (m.frame < 0 && Seconds() < deadline && (usleep(200'000), true));
    EXPECT_GE(m.frame, 0) << what << ": off by " << m.worst << " at " << m.x << "," << m.y;
    Keys({"a"});
    ExpectCleanEnd(what + ", a");
  }
}

// Shift, Ctrl and Alt put no keystroke in a PC's buffer: alone, they leave
// the effect running. Alt alone opens no window menu that would take the
// next key either.
TEST_F(WineTest, ShiftCtrlAndAltAloneDoNotEndIt) {
  ASSERT_NO_FATAL_FAILURE(Start("litface.exe"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("litface"));
  Keys({"shift", "ctrl", "alt", "Shift_R", "Control_R"});
  usleep(800'000);
  ASSERT_TRUE(child.Running()) << "a modifier alone ended the effect";
  const desktop::test::Shot before = Look();
  usleep(300'000);
  const desktop::test::Shot after = Look();
  ExpectShowsTheEffect(after, "after the modifiers");
  EXPECT_NE(before.match.frame, after.match.frame) << "the effect stopped";
  Keys({"Escape"});
  ExpectCleanEnd("Escape");
}

// F11 and Alt+Enter switch to fullscreen, a borderless window over the
// monitor, and back to the window as it was; --fullscreen starts there.
// Pause holds the picture until the next key, which only resumes it.
TEST_F(WineTest, FullscreenAndPauseAsOnTheDesktop) {
  ASSERT_NO_FATAL_FAILURE(Start("litface.exe", {"--window", "480x400"}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("litface"));
  int w = 0, h = 0;
  for (const auto& [keys, wantW, wantH] : {std::tuple{"F11", 800, 600}, std::tuple{"alt+Return", 480, 400},
                                           std::tuple{"alt+Return", 800, 600}, std::tuple{"F11", 480, 400}}) {
    Keys({keys});
    const double deadline = Seconds() + 5;
    while (client->Size(window, w, h) && (w != wantW || h != wantH) && Seconds() < deadline) usleep(50'000);
    EXPECT_EQ(w, wantW) << keys;
    EXPECT_EQ(h, wantH) << keys;
    usleep(300'000);
    ExpectShowsTheEffect(Look(), std::string("after ") + keys, 0.9);
  }
  ASSERT_TRUE(child.Running()) << "switching fullscreen ended the effect";

  Keys({"Pause"});
  usleep(300'000);
  const desktop::test::Shot held = Look();
  usleep(500'000);
  const desktop::test::Shot still = Look();
  EXPECT_EQ(still.match.frame, held.match.frame) << "the picture moved during the pause";
  Keys({"a"});
  usleep(500'000);
  ASSERT_TRUE(child.Running()) << "the key that ended the pause ended the effect";
  EXPECT_NE(Look().match.frame, held.match.frame) << "the effect did not resume";
  Keys({"b"});
  ExpectCleanEnd("b after the pause");

  ASSERT_NO_FATAL_FAILURE(Start("depthface.exe", {"--fullscreen"}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("depthface"));
  ASSERT_TRUE(client->Size(window, w, h));
  EXPECT_EQ(w, 800) << "--fullscreen";
  EXPECT_EQ(h, 600) << "--fullscreen";
  ExpectShowsTheEffect(Look(), "--fullscreen");
  Keys({"Return"});
  ExpectCleanEnd("Enter");
}

// The keys are the BIOS's: those whose keystroke the key test passes over
// (the enhanced keyboard's own) leave the effect running, as in DOS, and
// the others end it, Alt's and a key that Windows sends as a system key
// (F10) among them. A lost Alt shows both ways: Backspace, Esc and Delete
// alone end the effect and with Alt must not, and Alt+a and Alt+F10 must
// end it where keys typed with Alt never reach the effect.
TEST_F(WineTest, KeysEndItAsTheyEndDos) {
  const struct {
    const char* keys;
    bool ends;
  } cases[] = {
      {"ctrl+Up", false},  {"alt+BackSpace", false}, {"ctrl+Tab", false},
      {"ctrl+Delete", false}, {"alt+Escape", false}, {"alt+Delete", false},
      {"KP_Begin", false},    {"alt+a", true},       {"alt+F10", true},
      {"F10", true},
  };
  ASSERT_NO_FATAL_FAILURE(Start("envface.exe"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("envface"));
  for (const auto& c : cases) {
    Keys({c.keys});
    if (c.ends) {
      EXPECT_EQ(child.WaitExit(20), 0) << c.keys << " did not end the effect";
      EXPECT_TRUE(WindowGone(program)) << c.keys;
      ASSERT_NO_FATAL_FAILURE(Start("envface.exe"));
      ASSERT_NO_FATAL_FAILURE(WaitForWindow("envface"));
      continue;
    }
    // Two frames saved after the key, each told once the keys before it were
    // handled: the effect tested for a keystroke between them.
    EXPECT_TRUE(SaveAFrame() && SaveAFrame() && child.Running()) << c.keys << " ended the effect";
    ASSERT_TRUE(child.Running());
  }
  Keys({"q"});
  EXPECT_EQ(child.WaitExit(20), 0);
}

// F12 and Print Screen save the frame on screen in the working folder as
// the indexed PNG of facecap's frame of that number, told in one line each;
// the effect runs on. The numbers of two frames saved a while apart follow
// the clock at 70.086 a second: never ahead of it, and (with room for a
// loaded machine) not far behind.
TEST_F(WineTest, F12AndPrintScreenSaveTheFrameOnScreenAtTheVgaRate) {
  ASSERT_NO_FATAL_FAILURE(Start("envface.exe"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("envface"));
  Keys({"F12"});
  const double first = Seconds();
  usleep(2'000'000);
  Keys({"Print"});
  const double second = Seconds();
  usleep(500'000);
  ASSERT_TRUE(child.Running()) << "a saved frame ended the effect";
  Keys({"q"});
  EXPECT_EQ(child.WaitExit(20), 0);
  EXPECT_EQ(ReadFile(dir + "/out"), WindowsText(ReferenceOf("envface").exitText));
  const std::string err = ReadFile(dir + "/err");
  const std::regex line("envface: saved frame ([0-9]+) as [A-Z]:\\\\[^\r\n]*\\\\(envface-[0-9]{5}\\.png)\r\n");
  std::vector<int64_t> frames;
  for (std::sregex_iterator m(err.begin(), err.end(), line), end; m != end; ++m) {
    const int64_t frame = std::stoll((*m)[1]);
    frames.push_back(frame);
    char wanted[32];
    snprintf(wanted, sizeof wanted, "envface-%05lld.png", static_cast<long long>(frame));
    EXPECT_EQ((*m)[2].str(), wanted);
    ASSERT_NO_FATAL_FAILURE(desktop::test::ExpectSavedFrame(dir + "/" + wanted, "envface", frame));
  }
  ASSERT_EQ(frames.size(), 2u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  // The key presses take a moment to arrive; the bounds allow for that.
  const double elapsed = second - first;
  EXPECT_LE(frames[1] - frames[0], int64_t(70.086 * (elapsed + 0.3)) + 1) << "faster than a VGA";
  EXPECT_GE(frames[1] - frames[0], int64_t(20 * (elapsed - 0.3))) << "far slower than a VGA";
  int pngs = 0, others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    (entry.path().extension() == ".png" ? pngs : others) += entry.path().filename() != "out" &&
                                                             entry.path().filename() != "err";
  EXPECT_EQ(pngs, 2);
  EXPECT_EQ(others, 0) << "a temporary file was left behind";
}

// The frame held by Pause and saved twice is one file: the second line
// names it, as on the desktop. Its file removed, the same frame is saved
// again.
TEST_F(WineTest, AFrameSavedTwiceWhilePausedIsAlreadySaved) {
  ASSERT_NO_FATAL_FAILURE(Start("litface.exe"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("litface"));
  Keys({"Pause"});
  usleep(300'000);
  Keys({"F12"});
  usleep(500'000);
  Keys({"F12"});
  usleep(500'000);
  const std::string twice = ReadFile(dir + "/err");
  const std::regex saved("litface: saved frame ([0-9]+) as ([A-Z]:\\\\[^\r\n]*\\\\litface-[0-9]{5}\\.png)\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(twice, m, saved)) << twice;
  const std::string frame = m[1].str(), path = m[2].str(), name = path.substr(path.rfind('\\') + 1);
  EXPECT_EQ(twice, m[0].str() + "litface: frame " + frame + " is already saved as " + path + "\r\n");
  std::filesystem::remove(dir + "/" + name);
  Keys({"Print"});
  usleep(500'000);
  EXPECT_EQ(ReadFile(dir + "/err"), twice + m[0].str()) << "the removed file was not saved again";
  EXPECT_TRUE(std::filesystem::exists(dir + "/" + name));
  ASSERT_TRUE(child.Running()) << "a saved frame ended the effect";
  Keys({"a"});
  usleep(300'000);
  Keys({"b"});
  EXPECT_EQ(child.WaitExit(20), 0);
}

// Windows keeps Print Screen's key-down for itself and hands a program only
// the key-up, which is where the frame is saved; a key-down (which wine
// sends) saves none. The messages are posted as Windows posts them: F12
// typed after the key-down is handled after it, and its frame is the only
// one told then.
TEST_F(WineTest, PrintScreenSavesOnTheKeyUpThatWindowsSends) {
  ASSERT_NO_FATAL_FAILURE(Start("envface.exe"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("envface"));
  auto post = [&](const char* how) {
    const std::vector<std::string> argv = {"env", "WINEPREFIX=" MASK13_WINE_PREFIX, "WINEDEBUG=-all", MASK13_WINE,
                                           MASK13_POST_KEY, "envface", how, "0x2C", "0x37", "e0"};
    return RunTool(argv, server.display(), 60);
  };
  ASSERT_EQ(post("up"), 0);
  EXPECT_TRUE(WaitFramesTold(1)) << "Print Screen's key-up saved no frame";
  ASSERT_EQ(post("down"), 0);
  ASSERT_TRUE(SaveAFrame());
  EXPECT_EQ(FramesTold(), 2) << "Print Screen's key-down saved a frame: " << ReadFile(dir + "/err");
  Keys({"q"});
  EXPECT_EQ(child.WaitExit(20), 0);
}

// /s covers the screen with the effect, above everything, and a key, a
// click or a real move of the mouse ends it with status 0 and no credits.
// A pointer that drifts up to the slack of 4 pixels along either axis is no
// move; a move along one axis alone is. The pointer is put where each run
// finds it, and moved to places on the screen: a relative move would be
// scaled by the server's pointer acceleration.
TEST_F(WineTest, TheScreensaverFillsTheScreenAndEndsOnAKeyAClickOrAMove) {
  constexpr int kX = 400, kY = 300;
  const struct {
    const char* how;
    int driftX, driftY;
    std::vector<std::string> ender;  // empty: a move to (moveX, moveY) from where it started
    int moveX, moveY;
  } cases[] = {
      {"a key", 2, 1, {"xdotool", "key", "space"}, 0, 0},
      {"a click", -1, -2, {"xdotool", "click", "1"}, 0, 0},
      {"a move across after a drift across", 4, 0, {}, 40, 0},
      {"a move down after a drift down", 0, 4, {}, 0, 30},
      {"a move up after a drift across", -4, 0, {}, 0, -5},
      {"a move left after a drift up", 0, -4, {}, -5, 0},
  };
  auto place = [&](int dx, int dy) {
    return RunTool({"xdotool", "mousemove", std::to_string(kX + dx), std::to_string(kY + dy)}, server.display());
  };
  for (const auto& c : cases) {
    ASSERT_EQ(place(0, 0), 0);
    ASSERT_NO_FATAL_FAILURE(Start("depthface.scr", {"/s"}));
    ASSERT_NO_FATAL_FAILURE(WaitForWindow("depthface"));
    int w = 0, h = 0;
    ASSERT_TRUE(client->Size(window, w, h));
    EXPECT_EQ(w, 800) << c.how;
    EXPECT_EQ(h, 600) << c.how;
    ExpectShowsTheEffect(Look(), "/s");
    ASSERT_EQ(place(c.driftX, c.driftY), 0);
    usleep(500'000);
    ASSERT_TRUE(child.Running()) << c.how << ": a drift of " << c.driftX << ", " << c.driftY
                                 << " pixels ended the screensaver";
    if (c.ender.empty()) {
      ASSERT_EQ(place(c.moveX, c.moveY), 0);
    } else {
      if (c.ender[1] == "key") {
        ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}, server.display()), 0);
      }
      ASSERT_EQ(RunTool(c.ender, server.display()), 0);
    }
    EXPECT_EQ(child.WaitExit(20), 0) << c.how;
    EXPECT_EQ(ReadFile(dir + "/out"), "") << c.how << ": a screensaver writes no credits";
    EXPECT_EQ(ReadFile(dir + "/err"), "") << c.how;
    EXPECT_TRUE(WindowGone("depthface")) << c.how;
  }
}

// /p HWND puts the effect in the window it is given, filling it, and ends
// by itself when that window goes. The window is made by a Windows program
// of the test's (preview_host), as Windows' settings make theirs.
TEST_F(WineTest, ThePreviewFillsTheWindowItIsGivenUntilThatGoes) {
  const std::vector<std::string> argv = {"env", "-C", dir, MASK13_WINE, MASK13_PREVIEW_HOST,
                                         std::string(MASK13_WINDOWS_DIR) + "/litface.scr"};
  ASSERT_TRUE(child.Start(argv, Environment(), dir + "/out", dir + "/err"));
  EXPECT_EQ(child.WaitExit(60), 0) << ReadFile(dir + "/out") << ReadFile(dir + "/err");
  EXPECT_EQ(ReadFile(dir + "/out"), "child 480x360 shown\r\nended 0\r\n");
}

// The settings (/c, /c:HWND, or no arguments, as a double click gives) are a
// small box that says there is nothing to set (and that the VGA monitor look
// is the program's --crt, on the command line); Enter closes it.
TEST_F(WineTest, TheSettingsAreABoxWithNothingToSet) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/c"}, std::vector<std::string>{}}) {
    const std::string what = args.empty() ? "no arguments" : args[0];
    ASSERT_NO_FATAL_FAILURE(Start("litface.scr", args));
    const double deadline = Seconds() + 30;
    while (!(window = client->FindShown("litface")) && Seconds() < deadline && child.Running()) usleep(50'000);
    ASSERT_NE(window, 0ul) << what << ": no box";
    int w = 0, h = 0;
    ASSERT_TRUE(client->Size(window, w, h));
    EXPECT_LT(w, 800) << what << ": a box, not the effect";
    EXPECT_LT(h, 300) << what << ": a box, not the effect";
    usleep(300'000);
    ASSERT_TRUE(child.Running()) << what;
    Keys({"Return"});
    EXPECT_EQ(child.WaitExit(20), 0) << what;
    EXPECT_EQ(ReadFile(dir + "/out") + ReadFile(dir + "/err"), "") << what;
  }
}

// A command line that a program cannot use gives one line on standard
// error and status 2, and no window; --help and --version answer on
// standard output.
TEST_F(WineTest, ABadCommandLineGivesOneLineAndStatusTwo) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    int status;
    std::string out, errStart;
  };
  const std::vector<Case> cases = {
      {"litface.exe", {"--fast"}, 2, "", "litface: unknown option '--fast'; usage: litface "},
      {"litface.exe", {"--window", "100x100"}, 2, "", "litface: --window 100x100: the window can be from 320x240"},
      {"litface.exe", {"clouds.txt"}, 2, "", "litface: unexpected argument 'clouds.txt'"},
      {"envface.scr", {"/x"}, 2, "", "envface: unknown option '/x'; usage: envface.scr "},
      {"envface.scr", {"/p"}, 2, "", "envface: /p needs the number of the window"},
      {"envface.scr", {"/p", "4294967296"}, 2, "", "envface: /p needs the number of the window"},
      {"envface.scr", {"/p", "123456"}, 2, "", "envface: /p 123456: there is no such window"},
      {"envface.scr", {"/c:123456"}, 2, "", "envface: /c 123456: there is no such window"},
      // Control characters reach the line escaped: it stays one line, and
      // the terminal takes no sequence from it.
      {"litface.exe", {"--fa\nst\x1b[2J"}, 2, "", "litface: unknown option $'--fa\\nst\\x1b[2J'; usage: litface "},
      {"envface.scr", {"/s", "now\r"}, 2, "", "envface: unexpected argument $'now\\r'; usage: envface.scr "},
      {"envface.scr", {"/s", "now"}, 2, "", "envface: unexpected argument 'now'"},
      {"litface.exe", {"--version"}, 0, WindowsText(std::string("litface (mask13) ") + kVersion + "\n"), ""},
  };
  for (const Case& c : cases) {
    std::string what = c.file;
    for (const std::string& a : c.args) what += " " + a;
    ASSERT_NO_FATAL_FAILURE(Start(c.file, c.args));
    EXPECT_EQ(child.WaitExit(30), c.status) << what;
    EXPECT_EQ(ReadFile(dir + "/out"), c.out) << what;
    const std::string err = ReadFile(dir + "/err");
    if (c.errStart.empty()) {
      EXPECT_EQ(err, "") << what;
    } else {
      EXPECT_EQ(err.rfind(c.errStart, 0), 0u) << what << ": " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
      EXPECT_EQ(err.substr(err.size() - 2), "\r\n") << what;
    }
    EXPECT_EQ(client->FindAny("litface") + client->FindAny("envface"), 0ul) << what << " made a window";
  }
  ASSERT_NO_FATAL_FAILURE(Start("depthface.exe", {"--help"}));
  EXPECT_EQ(child.WaitExit(30), 0);
  EXPECT_EQ(ReadFile(dir + "/out").rfind("usage: depthface [--fullscreen] [--window WxH] [--crt]\r\n", 0), 0u);
}

}  // namespace
}  // namespace mask13::windows::test
