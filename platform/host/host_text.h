// The PC's text as a host operating system writes text: UTF-8, lines ending in LF.
#pragma once
#include <string>

namespace mask13::host {

// Code page 437 text, every character of it, in UTF-8.
std::string Cp437ToUtf8(const char* text, int length);
// Text as a DOS program writes it (code page 437, lines ending in CR LF) as
// the host writes text: UTF-8, lines ending in LF. The exit text goes out so.
std::string HostText(const char* text, int length);

}  // namespace mask13::host
