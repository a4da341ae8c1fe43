#include "platform/windows/options.h"

#include "platform/cli/command_line.h"
#include "platform/scaler/scaler.h"

namespace mask13::windows {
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
};
const cli::Option& kFullscreen = kOptions[0];
const cli::Option& kWindow = kOptions[1];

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
  // The arguments read before a fault come first, so the first fault of the
  // line is the one reported.
  Options o;
  std::string problem;
  for (const cli::Argument& a : line.arguments) {
    if (!a.option) return Bad("unexpected argument '" + a.value + "' (the program reads no files)");
    if (a.option == &kFullscreen) o.shape.fullscreen = true;
    if (a.option == &kWindow && !ReadSize(a.value, o.shape, problem)) return Bad(problem);
  }
  if (line.ask == cli::CommandLine::Ask::kBadUsage) return Bad(line.problem);
  return o;
}

std::string UsageLine(const char* name) {
  return std::string("usage: ") + name + " [--fullscreen] [--window WxH] [--help] [--version]";
}

std::string HelpText(const char* name) {
  const std::string n = name;
  return "usage: " + n + " [--fullscreen] [--window WxH]\n" +
         "       " + n + " --help | --version\n"
         "Shows the " + n + " effect in a window, frame for frame as the DOS program drew\n"
         "it in VGA mode 13h, until a key is pressed; then prints its credits on\n"
         "standard output: into the console it was started from, or the file that\n"
         "standard output was sent to (in UTF-8).\n"
         "\n"
         "  --fullscreen   start fullscreen\n"
         "  --window WxH   open the window at W by H pixels, such as 960x720 (at least\n"
         "                 320x240); the picture keeps its 4:3 shape inside it\n"
         "  --help         show this text and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Keys: any key that a DOS program would see ends the effect, as on a PC.\n"
         "F11 or Alt+Enter switches fullscreen. F12 or Print Screen saves the frame on\n"
         "screen as " + n + "-NNNNN.png (its frame number) in the current folder.\n"
         "Pause holds the effect until the next key, which only resumes it.\n"
         "\n" +
         n + ".scr is the same effect as a screensaver: right-click it and choose\n"
         "Install.\n";
}

}  // namespace mask13::windows
