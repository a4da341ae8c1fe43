// envface, litface and depthface on Windows: the program stepped frame by
// frame on the desktop's PC, with a Win32 window as its display and
// keyboard and QueryPerformanceCounter as its clock; and the same effect as
// a screensaver.
#pragma once
#include <string>
#include <vector>

#include "engine/program.h"
#include "platform/windows/saver_options.h"

namespace mask13::windows {

// The program (NAME.exe): the desktop's command line (--fullscreen,
// --window WxH, --help, --version), the run, then the exit text on standard
// output. Returns the exit status: 0 after the run or --help or --version;
// 2, with one line on standard error and no window, for a command line it
// cannot use; 1 with one line when no window can be made or the exit text
// cannot be written.
int Main(const ProgramDesc& desc, const std::vector<std::string>& args);

// The screensaver (NAME.scr). Returns 0 after the run, the preview or the
// settings box; 2, with one line on standard error, for a command line it
// cannot use or a preview window that is not there.
int SaverMain(const ProgramDesc& desc, const std::vector<std::string>& args);

}  // namespace mask13::windows
