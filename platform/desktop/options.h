// The desktop programs' command line. The DOS programs take none; the desktop
// ones take how their window appears, and what any program on a desktop
// answers to.
#pragma once
#include <string>

#include "platform/desktop/window.h"

namespace mask13::desktop {

struct Options {
  enum class Action { kRun, kHelp, kVersion, kBadUsage };
  Action action = Action::kRun;
  WindowShape shape;
  std::string problem;  // kBadUsage: what was wrong, such as "unknown option '--fast'"
};

// The window's size from --window: what fits on today's displays, and no
// smaller than the window can be made.
inline constexpr int kLargestWindow = 16384;

// By the rules of every host program's command line (cli::Read): each
// argument must be --fullscreen or --window WxH (--window=WxH), each at most
// once, or one of the hack's --root and --window-id ID (--window-id=ID)
// alone; --help (or -h) and --version anywhere ask for the help or the
// version.
Options ParseOptions(int argc, const char* const* argv);

// "usage: NAME [--fullscreen] [--window WxH] [--root | --window-id ID] [--help] [--version]"
std::string UsageLine(const char* name);
// What --help prints.
std::string HelpText(const char* name);

}  // namespace mask13::desktop
