// The command line of every host program: facecap and the desktop programs
// read theirs here, each with its own table of options. The rules are the
// same for all: --help (or -h) anywhere asks for the help, then --version
// anywhere for the version, before anything else is looked at; an option
// takes its value as --option VALUE or --option=VALUE; an option given twice
// is refused; anything else that begins with '-' is an unknown option, and
// what does not (or is "-" alone) is an operand, left to the program.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace mask13::cli {

// An option a program takes: its name as typed, dashes and all ("--frames",
// or "-root" as X programs spell theirs), and for one that takes a value,
// what the value must be, as the line for a missing one says it: "--frames
// needs a whole number from 1 to 100000000".
struct Option {
  const char* name;
  const char* needs = nullptr;  // nullptr: a switch, which takes no value
};

// One argument as read: an option with its value, or an operand.
struct Argument {
  const Option* option = nullptr;  // nullptr: an operand
  std::string value;               // the option's value, or the operand itself
  bool joined = false;             // the value came as --option=VALUE
};

struct CommandLine {
  enum class Ask { kRun, kHelp, kVersion, kBadUsage };
  Ask ask = Ask::kRun;
  // In the order given. With kBadUsage, those before the argument that was
  // wrong, so that a program that checks them finds the first fault first.
  std::vector<Argument> arguments;
  std::string problem;  // kBadUsage: what was wrong, such as "--window given twice"
};

// argv[0] is the program's name, not read.
CommandLine Read(int argc, const char* const* argv, std::span<const Option> options);

// What --version prints: "NAME (mask13) VERSION".
std::string VersionLine(const char* name);

}  // namespace mask13::cli
