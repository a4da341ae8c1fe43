// Text that the user gave (an argument, a path, an environment variable) as
// a one-line message shows it. A newline in it would split the line, and an
// escape sequence would act on the terminal; such text is shown quoted as a
// shell reads it back, so that it can be told and typed again.
#pragma once
#include <string>

namespace mask13::cli {

// The text as it is, or, where it holds control characters (a newline among
// them), $'with\nescapes'.
std::string Quoted(const std::string& text);

// The text in quotes, 'as it is', or as Quoted where it holds control
// characters: for the messages that quote what was given, "unknown option
// '--fast'".
std::string InQuotes(const std::string& text);

}  // namespace mask13::cli
