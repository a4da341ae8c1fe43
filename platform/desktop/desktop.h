// envface, litface and depthface on the desktop: the program stepped frame by
// frame on the desktop's PC, with a window as its display and keyboard.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/driver.h"
#include "platform/desktop/frame_loop.h"
#include "platform/desktop/window.h"
#include "platform/pc/pc.h"

namespace mask13::desktop {

struct Outcome {
  uint8_t status = 0;
  std::string out;  // standard output: the exit text (UTF-8)
  std::string err;  // standard error: the one line of a failed start
};

// One run of a program in a window, from opening the window to closing it.
// The text is gathered, not written, so that it follows the window's closing
// as the exit text follows the return to text mode. The frames the user
// saves go to `saver`. `faults` is the host's test seam.
Outcome Run(const ProgramDesc& desc, const WindowShape& shape = {}, FrameSaver* saver = nullptr,
            pc::Faults faults = {});

// The whole program: the command line, signals, Run, then the text to
// standard output and standard error. Returns the exit status: 0 after
// --help or --version; 2, with one usage line on standard error and no
// window, for a command line it cannot use; Run's; or 1 with one line on
// standard error when the exit text cannot be written.
int Main(const ProgramDesc& desc, int argc, const char* const* argv);

}  // namespace mask13::desktop
