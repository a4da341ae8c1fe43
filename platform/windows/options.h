// The Windows programs' command line: the desktop programs' own, without
// the X screensaver's options (a Windows screensaver is the .scr, with
// Windows' own command line).
#pragma once
#include <string>

namespace mask13::windows {

// How the window first appears.
struct WindowShape {
  bool fullscreen = false;
  int width = 0, height = 0;  // 0: the largest whole multiple of 320 x 240 that fits
};

struct Options {
  enum class Action { kRun, kHelp, kVersion, kBadUsage };
  Action action = Action::kRun;
  WindowShape shape;
  std::string problem;  // kBadUsage: what was wrong, such as "unknown option '--fast'"
};

// The window's size from --window: what fits on today's displays.
inline constexpr int kLargestWindow = 16384;

// By the rules of every host program's command line (cli::Read): each
// argument must be --fullscreen or --window WxH (--window=WxH), each at most
// once; --help (or -h) and --version anywhere ask for the help or the version.
Options ParseOptions(int argc, const char* const* argv);

// "usage: NAME [--fullscreen] [--window WxH] [--help] [--version]"
std::string UsageLine(const char* name);
// What --help prints.
std::string HelpText(const char* name);

}  // namespace mask13::windows
