#include "platform/desktop/options.h"

#include <string.h>

#include "platform/desktop/scaling.h"
#include "version.h"

namespace mask13::desktop {
namespace {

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

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) return {Options::Action::kHelp, {}, {}};
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--version")) return {Options::Action::kVersion, {}, {}};
  Options o;
  bool fullscreenGiven = false, windowGiven = false;
  std::string hackGiven;  // --root or --window-id, as given
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fullscreen") {
      if (fullscreenGiven) return Bad("--fullscreen given twice");
      fullscreenGiven = true;
      o.shape.fullscreen = true;
    } else if (arg == "--window" || arg.rfind("--window=", 0) == 0) {
      if (windowGiven) return Bad("--window given twice");
      windowGiven = true;
      const bool joined = arg != "--window";
      if (!joined && i + 1 == argc) return Bad("--window needs a size WxH, such as 960x720");
      const std::string value = joined ? arg.substr(strlen("--window=")) : argv[++i];
      const size_t x = value.find('x');
      const int w = x == std::string::npos ? -1 : Dimension(value.substr(0, x));
      const int h = x == std::string::npos ? -1 : Dimension(value.substr(x + 1));
      if (w < 0 || h < 0)
        return Bad("--window needs a size WxH in pixels, such as 960x720, not '" + value + "'");
      if (w < kAspectWidth || h < kAspectHeight || w > kLargestWindow || h > kLargestWindow)
        return Bad("--window " + value + ": the window can be from " + std::to_string(kAspectWidth) + "x" +
                   std::to_string(kAspectHeight) + " to " + std::to_string(kLargestWindow) + "x" +
                   std::to_string(kLargestWindow) + " pixels");
      o.shape.width = w;
      o.shape.height = h;
    } else if (arg == "--root") {
      if (!hackGiven.empty()) return Bad(hackGiven == arg ? "--root given twice" : "--root and --window-id together");
      hackGiven = arg;
      o.shape.hack.kind = HackTarget::Kind::kRoot;
    } else if (arg == "--window-id" || arg.rfind("--window-id=", 0) == 0) {
      if (!hackGiven.empty())
        return Bad(hackGiven == "--window-id" ? "--window-id given twice" : "--root and --window-id together");
      hackGiven = "--window-id";
      const bool joined = arg != "--window-id";
      if (!joined && i + 1 == argc) return Bad("--window-id needs an X window id, such as 0x2a00007");
      const std::string value = joined ? arg.substr(strlen("--window-id=")) : argv[++i];
      if (!ParseWindowId(value, o.shape.hack.id))
        return Bad("--window-id needs an X window id, decimal or 0x hex, not '" + value + "'");
      o.shape.hack.kind = HackTarget::Kind::kWindowId;
    } else if (arg.rfind("-", 0) == 0 && arg != "-") {
      return Bad("unknown option '" + arg + "'");
    } else {
      return Bad("unexpected argument '" + arg + "' (the program reads no files)");
    }
  }
  // A hack's window is there already, at the size someone else gave it.
  if (!hackGiven.empty() && (fullscreenGiven || windowGiven))
    return Bad(hackGiven + " draws into a window that is there: " + (fullscreenGiven ? "--fullscreen" : "--window") +
               " cannot be given with it");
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

std::string VersionLine(const char* name) { return std::string(name) + " (mask13) " + kVersion; }

}  // namespace mask13::desktop
