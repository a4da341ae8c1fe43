// The screensaver's command line, as Windows gives it. Plain C++, so that
// the tests read it on the build machine.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace mask13::windows {

// What Windows asks of a screensaver, by its command line.
struct SaverOptions {
  enum class Action { kRun, kPreview, kConfigure, kBadUsage };
  Action action = Action::kConfigure;  // no arguments: the settings
  uintptr_t window = 0;                // kPreview: the window to draw in; kConfigure: the owner, or 0
  std::string problem;                 // kBadUsage: what was wrong
};

// "/s" runs it; "/p HWND" (or "/p:HWND") previews it in that window; "/c"
// (or "/c:HWND") and no arguments at all ask for its settings. Letters in
// either case, "-" for "/".
SaverOptions ParseSaverOptions(const std::vector<std::string>& args);

}  // namespace mask13::windows
