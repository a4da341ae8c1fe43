#include "platform/cli/window_options.h"

#include <vector>

#include "platform/cli/quoted.h"
#include "platform/scaler/scaler.h"

namespace mask13::cli {
namespace {

using scaler::kAspectHeight;
using scaler::kAspectWidth;

const Option kWindowTable[] = {
    {"--fullscreen"},
    {"--window", "a size WxH, such as 960x720"},
    {"--crt"},
};
const Option& kFullscreen = kWindowTable[0];
const Option& kWindow = kWindowTable[1];
const Option& kCrt = kWindowTable[2];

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

// The window's size from --window's value: "" or what is wrong with it.
std::string ReadSize(const std::string& value, WindowShape& shape) {
  const size_t x = value.find('x');
  const int w = x == std::string::npos ? -1 : Dimension(value.substr(0, x));
  const int h = x == std::string::npos ? -1 : Dimension(value.substr(x + 1));
  if (w < 0 || h < 0) return "--window needs a size WxH in pixels, such as 960x720, not " + InQuotes(value);
  if (w < kAspectWidth || h < kAspectHeight || w > kLargestWindow || h > kLargestWindow)
    return "--window " + value + ": the window can be from " + std::to_string(kAspectWidth) + "x" +
           std::to_string(kAspectHeight) + " to " + std::to_string(kLargestWindow) + "x" +
           std::to_string(kLargestWindow) + " pixels";
  shape.width = w;
  shape.height = h;
  return "";
}

WindowOptions Bad(std::string problem) {
  WindowOptions o;
  o.action = WindowOptions::Action::kBadUsage;
  o.problem = std::move(problem);
  return o;
}

}  // namespace

WindowOptions ReadWindowOptions(int argc, const char* const* argv, WindowAddition* addition) {
  // The window's options first, then the addition's: an argument of the
  // addition's is known by its place in the table and handed back as its own.
  std::vector<Option> table(std::begin(kWindowTable), std::end(kWindowTable));
  const std::span<const Option> added = addition ? addition->Table() : std::span<const Option>();
  table.insert(table.end(), added.begin(), added.end());
  const CommandLine line = Read(argc, argv, table);
  switch (line.ask) {
    case CommandLine::Ask::kHelp: return {WindowOptions::Action::kHelp, {}, {}};
    case CommandLine::Ask::kVersion: return {WindowOptions::Action::kVersion, {}, {}};
    case CommandLine::Ask::kBadUsage:
    case CommandLine::Ask::kRun: break;
  }
  // The arguments read before a fault come first, so the first fault of the
  // line is the one reported.
  WindowOptions o;
  const Option* shaped = nullptr;  // --fullscreen or --window, as given first
  for (const Argument& a : line.arguments) {
    if (!a.option) return Bad("unexpected argument " + InQuotes(a.value) + " (the program reads no files)");
    const size_t at = size_t(a.option - table.data());
    std::string problem;
    if (at < std::size(kWindowTable) && &kWindowTable[at] == &kCrt) {
      o.shape.crt = true;  // how the picture looks, in whatever window shows it
    } else if (at >= std::size(kWindowTable)) {
      Argument own = a;
      own.option = &added[at - std::size(kWindowTable)];
      problem = addition->Take(own, shaped);
    } else {
      const Option& option = kWindowTable[at];
      if (!shaped) shaped = &option;
      if (addition) problem = addition->Refuse(option);
      if (problem.empty() && &option == &kFullscreen) o.shape.fullscreen = true;
      if (problem.empty() && &option == &kWindow) problem = ReadSize(a.value, o.shape);
    }
    if (!problem.empty()) return Bad(problem);
  }
  if (line.ask == CommandLine::Ask::kBadUsage) return Bad(line.problem);
  return o;
}

std::string WindowUsageLine(const char* name, const WindowHelp& help) {
  return std::string("usage: ") + name + " [--fullscreen] [--window WxH] [--crt]" + help.usage + " [--help] [--version]";
}

std::string WindowHelpText(const char* name, const WindowHelp& help) {
  const std::string n = name;
  return "usage: " + n + " [--fullscreen] [--window WxH] [--crt]\n" +
         (help.alone.empty() ? "" : "       " + n + " " + help.alone + "\n") +
         "       " + n + " --help | --version\n"
         "Shows the " + n + " effect in a window, frame for frame as the DOS program drew\n"
         "it in VGA mode 13h, until a key is pressed; then prints its credits on\n"
         "standard output" + help.credits + "\n"
         "\n"
         "  --fullscreen   start fullscreen\n"
         "  --window WxH   open the window at W by H pixels, such as 960x720 (at least\n"
         "                 320x240); the picture keeps its 4:3 shape inside it\n"
         "  --crt          draw the picture as a VGA monitor showed it: 400 scan lines,\n"
         "                 each frame row twice, dark between lines (from 800 rows of\n"
         "                 picture; smaller, it is drawn sharp)\n" +
         help.options +
         "  --help         show this text and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Keys: any key that a DOS program would see ends the effect, as on a PC.\n"
         "F11 or Alt+Enter switches fullscreen. F12 or Print Screen saves the frame on\n"
         "screen as " + n + "-NNNNN.png (its frame number) in the current folder.\n"
         "Pause holds the effect until the next key, which only resumes it.\n"
         "\n" +
         help.closing;
}

std::string CrtTooShort(int rows) {
  return "--crt: the picture is " + std::to_string(rows) + " rows tall, and its " +
         std::to_string(scaler::kScanLines) + " scan lines need at least " + std::to_string(scaler::kLeastScanRows) +
         ": it is drawn sharp";
}

}  // namespace mask13::cli
