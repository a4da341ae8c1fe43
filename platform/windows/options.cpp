#include "platform/windows/options.h"

namespace mask13::windows {
namespace {

cli::WindowHelp Help(const char* name) {
  cli::WindowHelp help;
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
