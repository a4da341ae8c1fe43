// The window programs' command line, the same on every desktop: how the
// window first appears (--fullscreen, --window WxH), how its picture looks
// (--crt), --help and --version,
// by the rules of every host program's command line (cli::Read). A host may
// add options of its own, such as the X screensaver hack's --root and
// --window-id on Linux; they are read in their place among the window's, so
// that the first fault of the line is the one reported.
#pragma once
#include <span>
#include <string>

#include "platform/cli/command_line.h"

namespace mask13::cli {

// How the window first appears, and how its picture looks.
struct WindowShape {
  bool fullscreen = false;
  int width = 0, height = 0;  // 0: the largest whole multiple of 320 x 240 that fits
  bool crt = false;           // a VGA monitor's 400 scan lines, not sharp blocks
};

// The largest size --window takes: what fits on today's displays. The
// smallest is the picture's 4:3 at a pixel a pixel, 320 x 240.
inline constexpr int kLargestWindow = 16384;

struct WindowOptions {
  enum class Action { kRun, kHelp, kVersion, kBadUsage };
  Action action = Action::kRun;
  WindowShape shape;
  std::string problem;  // kBadUsage: what was wrong, such as "unknown option '--fast'"
};

// Options that a host adds to the window's, and what it makes of them.
class WindowAddition {
 public:
  virtual std::span<const Option> Table() const = 0;
  // Takes one of Table()'s options, given after `shaped` (the first of
  // --fullscreen and --window given before it, or nullptr): "" or what is wrong.
  virtual std::string Take(const Argument& a, const Option* shaped) = 0;
  // What is wrong with `shaped` (--fullscreen or --window) given after the
  // options taken so far, or "".
  virtual std::string Refuse(const Option& shaped) const = 0;

 protected:
  ~WindowAddition() = default;
};

// Each argument must be --fullscreen, --window WxH (--window=WxH) or --crt, or one
// of `addition`'s, each at most once; --help (or -h) and --version anywhere
// ask for the help or the version.
WindowOptions ReadWindowOptions(int argc, const char* const* argv, WindowAddition* addition = nullptr);

// What a host's usage line and help say beyond the window's own options.
struct WindowHelp {
  std::string usage;    // the added options in the usage line: " [--root | --window-id ID]"
  std::string alone;    // a usage line of the help's own for them: "--root | --window-id ID"
  std::string options;  // their lines in the help's list of options
  std::string credits;  // how "prints its credits on standard output" goes on, to its full stop
  std::string closing;  // the help's last paragraph
};

// "usage: NAME [--fullscreen] [--window WxH] [--crt]" + help.usage + " [--help] [--version]"
std::string WindowUsageLine(const char* name, const WindowHelp& help);
// What --help prints.
std::string WindowHelpText(const char* name, const WindowHelp& help);

// What a window with --crt says, once, when its picture has fewer than
// scaler::kLeastScanRows rows (`rows`) and is drawn sharp instead.
std::string CrtTooShort(int rows);

}  // namespace mask13::cli
