// envface, litface and depthface on Windows: the windowed program
// (platform/windowed) in a Win32 window, with QueryPerformanceCounter as its
// clock and the console it was started from as its standard streams; and the
// same effect as a screensaver.
#pragma once
#include <string>
#include <vector>

#include "engine/program.h"

namespace mask13::windows {

// The program (NAME.exe): windowed::Main over a Win32 window, with the
// window's own command line (--fullscreen, --window WxH, --help, --version).
int Main(const ProgramDesc& desc, const std::vector<std::string>& args);

// The screensaver (NAME.scr). Returns 0 after the run, the preview or the
// settings box; 2, with one line on standard error, for a command line it
// cannot use or a preview window that is not there.
int SaverMain(const ProgramDesc& desc, const std::vector<std::string>& args);

}  // namespace mask13::windows
