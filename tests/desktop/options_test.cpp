// The desktop programs' command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/desktop/options.h"
#include "tests/window_options_cases.h"
#include "version.h"

namespace mask13::desktop {
namespace {

Options Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "litface");
  return ParseOptions(int(args.size()), args.data());
}

// The window's own options, as the Windows programs read them too: the
// hack's options beside them change nothing.
TEST(Options, TheWindowsOwnOptionsAsOnEveryDesktop) {
  for (const test::WindowOptionsCase& c : test::WindowOptionsCases()) {
    const std::string what = test::Spelled(c.args);
    const Options o = Parse(c.args);
    EXPECT_EQ(o.action, c.action) << what << ": " << o.problem;
    EXPECT_EQ(o.problem, c.problem) << what;
    EXPECT_EQ(o.shape.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(o.shape.width, c.width) << what;
    EXPECT_EQ(o.shape.height, c.height) << what;
    EXPECT_EQ(o.shape.crt, c.crt) << what;
    EXPECT_FALSE(o.shape.hack.given()) << what;
  }
}

// Each bad use of the hack's options names what is wrong in one clause.
TEST(Options, ABadUseOfTheHacksOptionsSaysWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    std::string problem;
  } cases[] = {
      {{"--window-id"}, "--window-id needs an X window id, such as 0x2a00007"},
      {{"--window-id="}, "--window-id needs an X window id, decimal or 0x hex, not ''"},
      {{"--window-id", "0x"}, "--window-id needs an X window id, decimal or 0x hex, not '0x'"},
      {{"--window-id", "c00007"}, "--window-id needs an X window id, decimal or 0x hex, not 'c00007'"},
      {{"--window-id", "-5"}, "--window-id needs an X window id, decimal or 0x hex, not '-5'"},
      {{"--window-id", "0x100000000"}, "--window-id needs an X window id, decimal or 0x hex, not '0x100000000'"},
      {{"--window-id", "4294967296"}, "--window-id needs an X window id, decimal or 0x hex, not '4294967296'"},
      {{"--window-id", "12 "}, "--window-id needs an X window id, decimal or 0x hex, not '12 '"},
      {{"--root", "--root"}, "--root given twice"},
      {{"--window-id", "5", "--window-id", "6"}, "--window-id given twice"},
      {{"--root", "--window-id", "5"}, "--root and --window-id together"},
      {{"--window-id=5", "--root"}, "--root and --window-id together"},
      {{"--root", "--fullscreen"}, "--root draws into a window that is there: --fullscreen cannot be given with it"},
      {{"--window", "960x720", "--window-id", "0x5"},
       "--window-id draws into a window that is there: --window cannot be given with it"},
      {{"--fullscreen", "--window", "960x720", "-root"},
       "--root draws into a window that is there: --fullscreen cannot be given with it"},
      {{"--root", "-root"}, "--root given twice"},
      {{"-window-id", "0x5", "--root"}, "--root and --window-id together"},
      {{"-window-id", "zz"}, "-window-id needs an X window id, decimal or 0x hex, not 'zz'"},
      {{"--root", "--window", "10x10"}, "--root draws into a window that is there: --window cannot be given with it"},
      {{"--window", "10x10", "--root"}, "--window 10x10: the window can be from 320x240 to 16384x16384 pixels"},
  };
  for (const Case& c : cases) {
    const std::string what = test::Spelled(c.args);
    const Options o = Parse(c.args);
    EXPECT_EQ(o.action, Options::Action::kBadUsage) << what;
    EXPECT_EQ(o.problem, c.problem) << what;
  }
}

// --root and --window-id make the program a hack; the id is taken as
// XScreenSaver and xwininfo write it.
TEST(Options, TheHacksWindowIsNamedByRootOrById) {
  using Kind = HackTarget::Kind;
  struct Case {
    std::vector<const char*> args;
    Kind kind;
    uint32_t id;
    bool crt = false;
  } cases[] = {
      {{}, Kind::kNone, 0},
      {{"--root"}, Kind::kRoot, 0},
      {{"--window-id", "0xc00007"}, Kind::kWindowId, 0xC00007},
      {{"--window-id", "0XC00007"}, Kind::kWindowId, 0xC00007},
      {{"--window-id=12582919"}, Kind::kWindowId, 12582919},
      {{"--window-id", "0xFFFFFFFF"}, Kind::kWindowId, 0xFFFFFFFFu},
      {{"--window-id", "4294967295"}, Kind::kWindowId, 0xFFFFFFFFu},
      {{"--window-id", "0x00000000c00007"}, Kind::kWindowId, 0xC00007},  // as long as it fits
      {{"--window-id", "0"}, Kind::kWindowId, 0},  // a number, though it names no window
      {{"-root"}, Kind::kRoot, 0},                 // XScreenSaver's hacks' spelling
      {{"-window-id", "0x2a00007"}, Kind::kWindowId, 0x2A00007},
      // As XScreenSaver's "VGA monitor look" adds it, after --root; and before.
      {{"-root", "--crt"}, Kind::kRoot, 0, true},
      {{"--crt", "--window-id", "0x5"}, Kind::kWindowId, 5, true},
  };
  for (const Case& c : cases) {
    const std::string what = test::Spelled(c.args);
    const Options o = Parse(c.args);
    EXPECT_EQ(o.action, Options::Action::kRun) << what << ": " << o.problem;
    EXPECT_EQ(o.shape.hack.kind, c.kind) << what;
    EXPECT_EQ(o.shape.hack.id, c.id) << what;
    EXPECT_EQ(o.shape.crt, c.crt) << what;
  }
}

TEST(Options, TheTextsNameTheProgramAndTheProjectsVersion) {
  EXPECT_EQ(cli::VersionLine("envface"), std::string("envface (mask13) ") + MASK13_VERSION);
  EXPECT_EQ(UsageLine("depthface"),
            "usage: depthface [--fullscreen] [--window WxH] [--crt] [--root | --window-id ID] [--help] [--version]");
  const std::string help = HelpText("litface");
  EXPECT_EQ(help.rfind("usage: litface [--fullscreen] [--window WxH] [--crt]\n", 0), 0u) << help;
  for (const char* named :
       {"--fullscreen", "--window WxH", "--crt", "--root", "--window-id ID", "--help", "--version", "F11", "F12", "Pause"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
}

}  // namespace
}  // namespace mask13::desktop

namespace mask13::cli {
namespace {

// The reader itself, on a table of options other than the desktop's: X
// programs spell theirs with one dash, and a value may follow or be joined.
TEST(CommandLine, ReadsAnyTableOfOptionsByTheSameRules) {
  const Option options[] = {{"-root"}, {"-window-id", "a window's number"}, {"--delay", "a time"}};
  using Ask = CommandLine::Ask;
  struct Case {
    std::vector<const char*> args;
    Ask ask;
    std::string read;  // each argument read, as option=value or the operand
    std::string problem;
  } cases[] = {
      {{"-root"}, Ask::kRun, " -root=", ""},
      {{"-window-id", "0x3a00007"}, Ask::kRun, " -window-id=0x3a00007", ""},
      {{"-window-id=77", "file", "-"}, Ask::kRun, " -window-id=77 file -", ""},
      {{"--delay", "-5"}, Ask::kRun, " --delay=-5", ""},
      {{"-root", "-window"}, Ask::kBadUsage, " -root=", "unknown option '-window'"},
      {{"-root", "-root"}, Ask::kBadUsage, " -root=", "-root given twice"},
      {{"-root=1"}, Ask::kBadUsage, "", "-root takes no value, not '1'"},
      {{"x", "-window-id"}, Ask::kBadUsage, " x", "-window-id needs a window's number"},
      {{"-window-id", "--help"}, Ask::kHelp, "", ""},
      {{"--bogus", "-h"}, Ask::kHelp, "", ""},
      {{"--bogus", "--version"}, Ask::kVersion, "", ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "hack");
    std::string what;
    for (const char* a : c.args) what += std::string(" ") + a;
    const CommandLine line = Read(int(argv.size()), argv.data(), options);
    std::string read;
    for (const Argument& a : line.arguments)
      read += " " + (a.option ? std::string(a.option->name) + "=" + a.value : a.value);
    EXPECT_EQ(line.ask, c.ask) << what;
    EXPECT_EQ(read, c.read) << what;
    EXPECT_EQ(line.problem, c.problem) << what;
  }
}

}  // namespace
}  // namespace mask13::cli
