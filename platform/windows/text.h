// Text between the program's UTF-8 and Windows' UTF-16.
#pragma once
#include <stdint.h>

#include <string>

namespace mask13::windows {

std::wstring Utf16(const std::string& utf8);
std::string Utf8(const wchar_t* utf16);
// What Windows says about an error code, in one line without its full stop.
std::string SystemMessage(uint32_t error);

}  // namespace mask13::windows
