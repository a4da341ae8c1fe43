// The desktop programs' command line. The DOS programs take none; the desktop
// ones take how their window appears and what any program on a desktop
// answers to (cli::ReadWindowOptions), and the X screensaver hack's --root
// and --window-id.
#pragma once
#include <string>

#include "platform/cli/window_options.h"
#include "platform/desktop/window.h"

namespace mask13::desktop {

struct Options {
  using Action = cli::WindowOptions::Action;
  Action action = Action::kRun;
  WindowShape shape;    // with the hack's window, where one is named
  std::string problem;  // kBadUsage: what was wrong, such as "unknown option '--fast'"
};

// The window's options, or one of the hack's --root and --window-id ID
// (--window-id=ID) alone; each at most once.
Options ParseOptions(int argc, const char* const* argv);

// "usage: NAME [--fullscreen] [--window WxH] [--root | --window-id ID] [--help] [--version]"
std::string UsageLine(const char* name);
// What --help prints.
std::string HelpText(const char* name);

}  // namespace mask13::desktop
