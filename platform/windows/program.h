// envface, litface and depthface on Windows: the program stepped frame by
// frame on the desktop's PC, with a Win32 window as its display and
// keyboard and QueryPerformanceCounter as its clock; and the same effect as
// a screensaver.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/program.h"

namespace mask13::windows {

// The program (NAME.exe): the desktop's command line (--fullscreen,
// --window WxH, --help, --version), the run, then the exit text on standard
// output. Returns the exit status: 0 after the run or --help or --version;
// 2, with one line on standard error and no window, for a command line it
// cannot use; 1 with one line when no window can be made or the exit text
// cannot be written.
int Main(const ProgramDesc& desc, const std::vector<std::string>& args);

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

// The screensaver (NAME.scr). Returns 0 after the run, the preview or the
// settings box; 2, with one line on standard error, for a command line it
// cannot use or a preview window that is not there.
int SaverMain(const ProgramDesc& desc, const std::vector<std::string>& args);

}  // namespace mask13::windows
