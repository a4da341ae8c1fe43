// envface, litface and depthface on the desktop: the windowed program
// (platform/windowed) in an SDL window, or as an X screensaver hack in a
// window of someone else's, paced by the host's steady clock.
#pragma once
#include <stdint.h>

#include "engine/driver.h"
#include "platform/desktop/window.h"
#include "platform/pc/pc.h"
#include "platform/windowed/program.h"

namespace mask13::desktop {

using windowed::Outcome;

// One run of a program in a window, from opening the window to closing it
// (windowed::Run), or the one line of a window that cannot be opened. The
// frames the user saves go to `saver`. `faults` is the host's test seam.
Outcome Run(const ProgramDesc& desc, const WindowShape& shape = {}, windowed::FrameSaver* saver = nullptr,
            pc::Faults faults = {});

// windowed::Main over the desktop: the window's command line with the
// hack's --root and --window-id, the standard descriptors held, the end
// signals, the working directory by POSIX.
int Main(const ProgramDesc& desc, int argc, const char* const* argv);

}  // namespace mask13::desktop
