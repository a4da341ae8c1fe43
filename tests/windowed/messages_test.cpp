// Every line the windowed programs write, the same on the desktop and on
// Windows: windowed::Main over a host that reads the command line and words
// its usage and help as that host does, with a window, a clock and a working
// folder of the test's. The desktop's and Windows' own hosts differ from
// these only in what they call; the programs themselves are run in real
// windows by the desktop's and the wine tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/desktop/options.h"
#include "platform/headless/headless.h"
#include "platform/windowed/program.h"
#include "platform/windowed/screenshot.h"
#include "platform/windows/options.h"
#include "programs/programs.h"
#include "tests/desktop/fake_clock.h"

namespace mask13::windowed {
namespace {

using desktop::test::FakeClock;

// How one host reads its command line and words its usage and help.
struct Commands {
  const char* host;
  std::function<cli::WindowOptions(int, const char* const*, bool& foreign)> read;
  std::string (*usage)(const char*);
  std::string (*help)(const char*);
};

const Commands kDesktop = {
    "desktop",
    [](int argc, const char* const* argv, bool& foreign) {
      const desktop::Options o = desktop::ParseOptions(argc, argv);
      foreign = o.shape.hack.given();
      return cli::WindowOptions{o.action, o.shape, o.problem};
    },
    desktop::UsageLine, desktop::HelpText};

const Commands kWindows = {
    "Windows",
    [](int argc, const char* const* argv, bool&) { return cli::ReadWindowOptions(argc, argv); },
    windows::UsageLine, windows::HelpText};

// The user at the window: a key test after `endAfter` frames finds a key,
// and F12 is pressed once `saveAfter` frames are shown (0: never).
struct FakeWindow final : Window {
  FakeClock& clock;
  int endAfter = 3, saveAfter = 0;
  int frames = -1;  // the mode switch presents the cleared screen first
  bool closed = false;
  explicit FakeWindow(FakeClock& c) : clock(c) {}
  void Show(bool) override {}
  void Present(const uint8_t*, const uint8_t*) override { ++frames; }
  void Poll(Input& input) override {
    if (frames == saveAfter && saveAfter > 0) ++input.screenshots;
    if (frames >= endAfter) ++input.keystrokes;
  }
  void Wait(Input& input, int64_t ns) override {
    clock.now += ns;
    Poll(input);
  }
  void Close() override { closed = true; }
};

// A working folder in memory. Each file written gets a number of its own.
struct FakeFolder final : Folder {
  std::map<std::string, uint64_t> files;  // name: number
  uint64_t next = 1;
  bool gone = false;
  std::string failure;  // why every write fails, where one does
  bool failsSilently = false;

  std::string Shown(const std::string& name) override { return "/where/" + name; }
  Written WriteNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& problem) override {
    if (bytes.size() < 8 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') {
      problem = "not a PNG";
      return Written::kFailed;
    }
    if (files.count(name)) return Written::kTaken;
    if (gone) return Written::kGone;
    if (failsSilently) return Written::kFailed;
    if (!failure.empty()) {
      problem = failure;
      return Written::kFailed;
    }
    files[name] = next++;
    return Written::kWritten;
  }
  bool Identify(const std::string& name, FileId& id) override {
    if (!files.count(name)) return false;
    id = {7, files[name]};
    return true;
  }
};

struct FakeHost final : Host {
  const Commands& commands;
  FakeClock clock_;
  FakeWindow window{clock_};
  FakeFolder folder_;
  std::string windowProblem;  // why the window cannot be had, where it cannot
  std::string outFails;       // why standard output takes nothing, where it does not
  std::string out, err;
  bool foreign = false, started = false, opened = false;

  explicit FakeHost(const Commands& c) : commands(c) {}
  cli::WindowOptions Read(int argc, const char* const* argv) override { return commands.read(argc, argv, foreign); }
  std::string UsageLine(const char* name) override { return commands.usage(name); }
  std::string HelpText(const char* name) override { return commands.help(name); }
  std::string Write(int stream, const std::string& text) override {
    if (stream == 1 && !outFails.empty()) return outFails;
    (stream == 1 ? out : err) += text;
    return "";
  }
  void Start() override { started = true; }
  bool Foreign() const override { return foreign; }
  Window* Open(const char*, std::string& problem) override {
    opened = true;
    problem = windowProblem;
    return windowProblem.empty() ? &window : nullptr;
  }
  Clock& clock() override { return clock_; }
  Folder& folder() override { return folder_; }
};

int RunMain(FakeHost& host, std::vector<const char*> args) {
  args.insert(args.begin(), "litface");
  return Main(*FindProgram("litface"), host, int(args.size()), args.data());
}

// The exit text the program writes, as facecap's run of it has it.
std::string ExitText() { return headless::Run(*FindProgram("litface"), 3).out; }

// What a command line makes the program write and return. In `err`,
// "USAGE" stands for the host's usage line.
TEST(WindowedMessages, OneSetOfLinesOnEveryHost) {
  enum class Out { kNothing, kHelp, kVersion, kExitText };
  struct Case {
    const char* what;
    std::vector<const char*> args;
    std::string windowProblem, outFails;
    int status;
    Out out;
    std::string err;
    bool opens;  // whether a window is asked for
  };
  const std::string cannot = "; facecap renders the effect without a display\n";
  const std::vector<Case> cases = {
      {"--help", {"--help"}, "", "", 0, Out::kHelp, "", false},
      {"-h among others", {"--fullscreen", "-h"}, "", "", 0, Out::kHelp, "", false},
      {"--version", {"--version"}, "", "", 0, Out::kVersion, "", false},
      {"--help, output closed", {"--help"}, "", "Bad file descriptor", 1, Out::kNothing, "", false},
      {"--version, output closed", {"--version"}, "", "Bad file descriptor", 1, Out::kNothing, "", false},
      {"an unknown option", {"--fast"}, "", "", 2, Out::kNothing, "litface: unknown option '--fast'; USAGE\n", false},
      {"an argument", {"fast"}, "", "", 2, Out::kNothing, "litface: unexpected argument 'fast' (the program reads no files); USAGE\n", false},
      {"no window", {}, "no display named", "", 1, Out::kNothing,
       "litface: cannot open a window: no display named" + cannot, true},
      {"no window, a problem of two lines", {"--fullscreen"}, "SDL: no\nvideo\r", "", 1, Out::kNothing,
       "litface: cannot open a window: SDL: no video " + cannot, true},
      {"a run", {}, "", "", 0, Out::kExitText, "", true},
      {"a run, output closed", {"--window", "640x480"}, "", "Broken pipe", 1, Out::kNothing,
       "litface: cannot write the exit text to standard output: Broken pipe\n", true},
  };
  for (const Commands* commands : {&kDesktop, &kWindows})
    for (const Case& c : cases) {
      const std::string what = std::string(commands->host) + ", " + c.what;
      FakeHost host(*commands);
      host.windowProblem = c.windowProblem;
      host.outFails = c.outFails;
      EXPECT_EQ(RunMain(host, c.args), c.status) << what;
      const std::string out = c.out == Out::kHelp      ? commands->help("litface")
                              : c.out == Out::kVersion  ? cli::VersionLine("litface") + "\n"
                              : c.out == Out::kExitText ? ExitText()
                                                        : "";
      EXPECT_EQ(host.out, out) << what;
      std::string err = c.err;
      if (const size_t at = err.find("USAGE"); at != std::string::npos) err.replace(at, 5, commands->usage("litface"));
      EXPECT_EQ(host.err, err) << what;
      EXPECT_EQ(host.opened, c.opens) << what;
      EXPECT_EQ(host.started, c.opens) << what << ": the signals are set up for a run alone";
      if (c.opens && c.windowProblem.empty()) {
        EXPECT_TRUE(host.window.closed) << what;
      }
    }
}

// A window of someone else's (the X screensaver's, named by --root or
// --window-id on the desktop): its own line where it cannot be had, and a
// run that prints nothing and saves no frame.
TEST(WindowedMessages, ASomeoneElsesWindowPrintsNothing) {
  {
    FakeHost host(kDesktop);
    host.windowProblem = "the X display :9 cannot be opened";
    EXPECT_EQ(RunMain(host, {"--root"}), 1);
    EXPECT_EQ(host.err, "litface: cannot draw as a hack: the X display :9 cannot be opened\n");
    EXPECT_EQ(host.out, "");
  }
  FakeHost host(kDesktop);
  host.window.saveAfter = 2;
  EXPECT_EQ(RunMain(host, {"--window-id", "0x2a"}), 0);
  EXPECT_EQ(host.out, "");
  EXPECT_EQ(host.err, "");
  EXPECT_TRUE(host.folder_.files.empty());
}

// F12 in a run: the frame on screen, counted from 0, saved and told on
// standard error at once, before the exit text; the run goes on.
TEST(WindowedMessages, ASavedFrameIsToldAtOnce) {
  for (const Commands* commands : {&kDesktop, &kWindows}) {
    FakeHost host(*commands);
    host.window.saveAfter = 2;
    host.window.endAfter = 4;
    EXPECT_EQ(RunMain(host, {}), 0) << commands->host;
    EXPECT_EQ(host.err, "litface: saved frame 1 as /where/litface-00001.png\n") << commands->host;
    EXPECT_EQ(host.out, ExitText()) << commands->host;
    EXPECT_EQ(host.window.frames, 4) << commands->host << ": the save ended the run";
  }
}

// The saver's lines, over whatever the folder does: one line for each frame
// asked for, saying where it went or why it did not.
TEST(WindowedMessages, TheSaversLines) {
  const std::vector<uint8_t> screen(64000, 3), dac(768, 20);
  const std::string at = " as /where/envface-00005.png";
  struct Case {
    const char* what;
    std::function<void(FakeFolder&)> before;      // the folder before the first save
    std::function<void(FakeFolder&)> between;     // what happens to it before the second
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"saved, then asked for again", {}, {},
       {"envface: saved frame 5" + at, "envface: frame 5 is already saved" + at}},
      {"saved, then its file removed", {}, [](FakeFolder& f) { f.files.clear(); },
       {"envface: saved frame 5" + at, "envface: saved frame 5" + at}},
      {"saved, then its file replaced", {}, [](FakeFolder& f) { f.files["envface-00005.png"] = 99; },
       {"envface: saved frame 5" + at, "envface: cannot save frame 5" + at + ": a file of that name exists"}},
      {"a file of that name there", [](FakeFolder& f) { f.files["envface-00005.png"] = 42; }, {},
       {"envface: cannot save frame 5" + at + ": a file of that name exists",
        "envface: cannot save frame 5" + at + ": a file of that name exists"}},
      {"the folder gone", [](FakeFolder& f) { f.gone = true; }, {},
       {"envface: cannot save frame 5" + at + ": the folder is gone",
        "envface: cannot save frame 5" + at + ": the folder is gone"}},
      {"a write that fails", [](FakeFolder& f) { f.failure = "Access is denied"; }, {},
       {"envface: cannot save frame 5" + at + ": Access is denied",
        "envface: cannot save frame 5" + at + ": Access is denied"}},
      {"a write that fails without a reason", [](FakeFolder& f) { f.failsSilently = true; }, {},
       {"envface: cannot save frame 5" + at + ": the file could not be written",
        "envface: cannot save frame 5" + at + ": the file could not be written"}},
  };
  for (const Case& c : cases) {
    FakeFolder folder;
    std::vector<std::string> lines;
    ScreenshotSaver saver("envface", folder, [&](const std::string& line) { lines.push_back(line); });
    if (c.before) c.before(folder);
    saver.Save(5, screen.data(), dac.data());
    if (c.between) c.between(folder);
    saver.Save(5, screen.data(), dac.data());
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  // Another frame is another file, even with the first one still there.
  FakeFolder folder;
  std::vector<std::string> lines;
  ScreenshotSaver saver("envface", folder, [&](const std::string& line) { lines.push_back(line); });
  saver.Save(5, screen.data(), dac.data());
  saver.Save(6, screen.data(), dac.data());
  EXPECT_EQ(lines, (std::vector<std::string>{"envface: saved frame 5" + at,
                                             "envface: saved frame 6 as /where/envface-00006.png"}));
  EXPECT_EQ(folder.files.size(), 2u);
}

}  // namespace
}  // namespace mask13::windowed
