#include "platform/windows/saver_options.h"

#include "platform/cli/quoted.h"

namespace mask13::windows {
namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// A window handle as Windows writes it on a command line: a decimal number.
// Handles are 32-bit values even in 64-bit Windows, so a larger number
// names no window.
bool Handle(const std::string& text, uintptr_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  value = uintptr_t(v);
  return v != 0;
}

SaverOptions BadSaver(std::string problem) {
  SaverOptions o;
  o.action = SaverOptions::Action::kBadUsage;
  o.problem = std::move(problem);
  return o;
}

}  // namespace

SaverOptions ParseSaverOptions(const std::vector<std::string>& args) {
  SaverOptions o;
  if (args.size() < 2) return o;
  const std::string first = Lower(args[1]);
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
    return BadSaver("unexpected argument " + cli::InQuotes(args[1]));
  const char letter = first[1];
  // The window's handle follows a colon, or comes as the next argument.
  std::string value;
  size_t used = 2;
  if (first.size() > 2) {
    if (first[2] != ':') return BadSaver("unknown option " + cli::InQuotes(args[1]));
    value = first.substr(3);
  } else if (letter == 'p' && args.size() > 2) {
    value = args[2];
    used = 3;
  } else if (letter == 'c' && args.size() > 2) {
    value = args[2];  // some versions of Windows pass the owner apart
    used = 3;
  }
  switch (letter) {
    case 's':
      if (first.size() > 2) return BadSaver("unknown option " + cli::InQuotes(args[1]));
      o.action = SaverOptions::Action::kRun;
      break;
    case 'p':
      if (!Handle(value, o.window))
        return BadSaver("/p needs the number of the window to preview in, such as /p 1234");
      o.action = SaverOptions::Action::kPreview;
      break;
    case 'c':
      if (!value.empty() && !Handle(value, o.window))
        return BadSaver("/c takes the number of the window that owns the settings, not " + cli::InQuotes(value));
      o.action = SaverOptions::Action::kConfigure;
      break;
    default: return BadSaver("unknown option " + cli::InQuotes(args[1]));
  }
  if (args.size() > used) return BadSaver("unexpected argument " + cli::InQuotes(args[used]));
  return o;
}

}  // namespace mask13::windows
