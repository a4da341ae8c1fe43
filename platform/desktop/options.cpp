#include "platform/desktop/options.h"

#include "platform/cli/command_line.h"
#include "platform/scaler/scaler.h"

namespace mask13::desktop {
namespace {

using scaler::kAspectHeight;
using scaler::kAspectWidth;

// A whole number of at most five digits, no sign, no leading zero; -1 otherwise.
int Dimension(const std::string& text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

Options Bad(std::string problem) {
  Options o;
  o.action = Options::Action::kBadUsage;
  o.problem = std::move(problem);
  return o;
}

const cli::Option kOptions[] = {
    {"--fullscreen"},
    {"--window", "a size WxH, such as 960x720"},
    {"--root"},
    {"--window-id", "an X window id, such as 0x2a00007"},
    {"-root"},  // as XScreenSaver's own hacks spell them
    {"-window-id", "an X window id, such as 0x2a00007"},
};
const cli::Option& kFullscreen = kOptions[0];
const cli::Option& kWindow = kOptions[1];
const cli::Option& kRoot = kOptions[2];
const cli::Option& kWindowId = kOptions[3];
const cli::Option& kRootX = kOptions[4];
const cli::Option& kWindowIdX = kOptions[5];

// The window's size from --window's value; false, with `problem` set, for
// one the window cannot take.
bool ReadSize(const std::string& value, WindowShape& shape, std::string& problem) {
  const size_t x = value.find('x');
  const int w = x == std::string::npos ? -1 : Dimension(value.substr(0, x));
  const int h = x == std::string::npos ? -1 : Dimension(value.substr(x + 1));
  if (w < 0 || h < 0) {
    problem = "--window needs a size WxH in pixels, such as 960x720, not '" + value + "'";
    return false;
  }
  if (w < kAspectWidth || h < kAspectHeight || w > kLargestWindow || h > kLargestWindow) {
    problem = "--window " + value + ": the window can be from " + std::to_string(kAspectWidth) + "x" +
              std::to_string(kAspectHeight) + " to " + std::to_string(kLargestWindow) + "x" +
              std::to_string(kLargestWindow) + " pixels";
    return false;
  }
  shape.width = w;
  shape.height = h;
  return true;
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  const cli::CommandLine line = cli::Read(argc, argv, kOptions);
  switch (line.ask) {
    case cli::CommandLine::Ask::kHelp: return {Options::Action::kHelp, {}, {}};
    case cli::CommandLine::Ask::kVersion: return {Options::Action::kVersion, {}, {}};
    case cli::CommandLine::Ask::kBadUsage:
    case cli::CommandLine::Ask::kRun: break;
  }
  Options o;
  std::string problem;
  const char* shaped = nullptr;  // --fullscreen or --window, as given first
  const char* hack = nullptr;    // --root or --window-id, as given
  for (const cli::Argument& a : line.arguments) {
    if (!a.option) return Bad("unexpected argument '" + a.value + "' (the program reads no files)");
    const bool root = a.option == &kRoot || a.option == &kRootX;
    const bool byId = a.option == &kWindowId || a.option == &kWindowIdX;
    if (root || byId) {
      // X programs spell theirs with one dash: either spelling counts once.
      const char* canonical = root ? kRoot.name : kWindowId.name;
      if (hack) return Bad(hack == canonical ? std::string(canonical) + " given twice" : "--root and --window-id together");
      hack = canonical;
      if (shaped) return Bad(std::string(hack) + " draws into a window that is there: " + shaped + " cannot be given with it");
      o.shape.hack.kind = root ? HackTarget::Kind::kRoot : HackTarget::Kind::kWindowId;
      if (byId && !ParseWindowId(a.value, o.shape.hack.id))
        return Bad(std::string(a.option->name) + " needs an X window id, decimal or 0x hex, not '" + a.value + "'");
      continue;
    }
    if (!shaped) shaped = a.option->name;
    // A hack's window is there already, at the size someone else gave it.
    if (hack) return Bad(std::string(hack) + " draws into a window that is there: " + a.option->name + " cannot be given with it");
    if (a.option == &kFullscreen) o.shape.fullscreen = true;
    if (a.option == &kWindow && !ReadSize(a.value, o.shape, problem)) return Bad(problem);
  }
  if (line.ask == cli::CommandLine::Ask::kBadUsage) return Bad(line.problem);
  return o;
}

std::string UsageLine(const char* name) {
  return std::string("usage: ") + name + " [--fullscreen] [--window WxH] [--root | --window-id ID] [--help] [--version]";
}

std::string HelpText(const char* name) {
  const std::string n = name;
  return "usage: " + n + " [--fullscreen] [--window WxH]\n" +
         "       " + n + " --root | --window-id ID\n" +
         "       " + n + " --help | --version\n"
         "Shows the " + n + " effect in a window, frame for frame as the DOS program drew\n"
         "it in VGA mode 13h, until a key is pressed; then prints its credits on\n"
         "standard output.\n"
         "\n"
         "  --fullscreen   start fullscreen\n"
         "  --window WxH   open the window at W by H pixels, such as 960x720 (at least\n"
         "                 320x240); the picture keeps its 4:3 shape inside it\n"
         "  --root         draw as a screensaver hack, on XSCREENSAVER_WINDOW when\n"
         "                 XScreenSaver sets it, otherwise on the root window\n"
         "  --window-id ID draw as a hack into the X window ID (decimal or 0x hex)\n"
         "  --help         show this text and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Keys: any key that a DOS program would see ends the effect, as on a PC.\n"
         "F11 or Alt+Enter switches fullscreen. F12 or Print Screen saves the frame on\n"
         "screen as " + n + "-NNNNN.png (its frame number) in the current folder.\n"
         "Pause holds the effect until the next key, which only resumes it.\n"
         "\n"
         "As a hack the effect fills the window it is given and takes no keys; it\n"
         "ends on SIGTERM, SIGINT or SIGHUP, or when the window goes, and prints\n"
         "nothing.\n";
}

}  // namespace mask13::desktop
