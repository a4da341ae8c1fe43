#include "platform/cli/command_line.h"

#include <string.h>

#include "platform/cli/quoted.h"
#include "version.h"

namespace mask13::cli {
namespace {

CommandLine Refused(CommandLine line, std::string problem) {
  line.ask = CommandLine::Ask::kBadUsage;
  line.problem = std::move(problem);
  return line;
}

const Option* Find(std::span<const Option> options, const std::string& name) {
  for (const Option& o : options)
    if (name == o.name) return &o;
  return nullptr;
}

bool Given(const CommandLine& line, const Option* option) {
  for (const Argument& a : line.arguments)
    if (a.option == option) return true;
  return false;
}

}  // namespace

CommandLine Read(int argc, const char* const* argv, std::span<const Option> options) {
  CommandLine line;
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
      line.ask = CommandLine::Ask::kHelp;
      return line;
    }
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--version")) {
      line.ask = CommandLine::Ask::kVersion;
      return line;
    }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      line.arguments.push_back({nullptr, arg, false});
      continue;
    }
    // --option=VALUE is --option VALUE, its value plainly meant as one.
    const size_t equals = arg.find('=');
    const bool joined = equals != std::string::npos;
    const std::string name = arg.substr(0, equals);
    const Option* option = Find(options, name);
    if (!option) return Refused(std::move(line), "unknown option " + InQuotes(arg));
    if (Given(line, option)) return Refused(std::move(line), name + " given twice");
    Argument a{option, joined ? arg.substr(equals + 1) : "", joined};
    if (!option->needs) {
      if (joined) return Refused(std::move(line), name + " takes no value, not " + InQuotes(a.value));
    } else if (!joined) {
      if (i + 1 == argc) return Refused(std::move(line), name + " needs " + option->needs);
      a.value = argv[++i];
    }
    line.arguments.push_back(std::move(a));
  }
  return line;
}

std::string VersionLine(const char* name) { return std::string(name) + " (mask13) " + kVersion; }

}  // namespace mask13::cli
