// The Windows programs' command line: the window's own options
// (cli::ReadWindowOptions), without the X screensaver's (a Windows
// screensaver is the .scr, with Windows' own command line).
#pragma once
#include <string>

#include "platform/cli/window_options.h"

namespace mask13::windows {

// "usage: NAME [--fullscreen] [--window WxH] [--help] [--version]"
std::string UsageLine(const char* name);
// What --help prints.
std::string HelpText(const char* name);

}  // namespace mask13::windows
