#include "platform/windows/options.h"

namespace mask13::windows {
namespace {

cli::WindowHelp Help(const char* name) {
  cli::WindowHelp help;
  // The window is made in the display's pixels (the program is DPI-aware),
  // so that the scaler draws the picture sharp at any display scale.
  help.options =
      "                 (the display's own pixels at any display scale: at 150 %,\n"
      "                 960x720 looks as large as other programs' 640x480)\n";
  help.credits =
      ": into the console it was started from, or the file that\n"
      "standard output was sent to (in UTF-8).";
  help.closing = std::string(name) +
                 ".scr is the same effect as a screensaver: right-click it and choose\n"
                 "Install.\n";
  return help;
}

}  // namespace

std::string UsageLine(const char* name) { return cli::WindowUsageLine(name, Help(name)); }

std::string HelpText(const char* name) { return cli::WindowHelpText(name, Help(name)); }

}  // namespace mask13::windows
