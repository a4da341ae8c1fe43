// envface, litface and depthface in a window, on every host that has one:
// the program stepped frame by frame on the PC, with a window as its display
// and keyboard. What differs between hosts is behind Host: how the window is
// opened, the clock, where the text goes, the working folder. The command
// line, the run and every line the program writes are here, the same on
// every host.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/driver.h"
#include "platform/cli/window_options.h"
#include "platform/pc/pc.h"
#include "platform/windowed/frame_loop.h"
#include "platform/windowed/retrace.h"
#include "platform/windowed/screenshot.h"

namespace mask13::windowed {

// What a run or the whole program leaves to be written.
struct Outcome {
  uint8_t status = 0;
  std::string out;  // standard output: the exit text (UTF-8)
  std::string err;  // standard error: the lines of a failed start or write
};

// One run of a program in `window`, opened and not yet shown: the start-up,
// the frames paced by `clock`, the shut-down, then the window closed. The
// text is gathered, not written, so that it follows the window's closing as
// the exit text follows the return to text mode. The frames the user saves
// go to `saver`. `faults` is the host's test seam.
Outcome Run(const ProgramDesc& desc, Window& window, Clock& clock, FrameSaver* saver = nullptr,
            pc::Faults faults = {});

// "NAME: cannot open a window: PROBLEM; facecap renders the effect without a
// display", or for someone else's window "NAME: cannot draw as a hack:
// PROBLEM": one line, whatever `problem` holds.
std::string CannotOpenLine(const char* name, const std::string& problem, bool foreign);

// What the program needs of the operating system and window system under it.
class Host {
 public:
  // The command line: the window's options and any of the host's own.
  virtual cli::WindowOptions Read(int argc, const char* const* argv) = 0;
  virtual std::string UsageLine(const char* name) = 0;
  virtual std::string HelpText(const char* name) = 0;
  // Writes host text to standard output (1) or standard error (2): "" once
  // written, otherwise what stopped it, such as "Broken pipe".
  virtual std::string Write(int stream, const std::string& text) = 0;
  // Once the command line asks for a run, before the window: the end
  // signals, and what else the host does first.
  virtual void Start() = 0;
  // Whether the window the command line names is someone else's, a
  // screensaver's: its run prints nothing and saves no frame.
  virtual bool Foreign() const = 0;
  // The window the command line asked for, hidden; nullptr, with `problem`
  // saying why, where none can be had. It stays the host's.
  virtual Window* Open(const char* name, std::string& problem) = 0;
  virtual Clock& clock() = 0;
  // The working folder, where the frames the user asks for are saved.
  virtual Folder& folder() = 0;

 protected:
  ~Host() = default;
};

// The whole program: the command line, Start, the window, Run, then the text
// to standard output and standard error. Returns the exit status: 0 after
// --help or --version; 2, with one usage line on standard error and no
// window, for a command line it cannot use; 1 with one line where no window
// can be had; Run's; 1 when the help or the version cannot be written; or 1
// with one line on standard error when the exit text cannot be written.
int Main(const ProgramDesc& desc, Host& host, int argc, const char* const* argv);

}  // namespace mask13::windowed
