#include "platform/cli/quoted.h"

namespace mask13::cli {
namespace {

bool Plain(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::string Quoted(const std::string& text) {
  if (Plain(text)) return text;
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "$'";
  for (const unsigned char c : text) {
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      case '\\': quoted += "\\\\"; break;
      case '\'': quoted += "\\'"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          quoted += "\\x";
          quoted += kHex[c >> 4];
          quoted += kHex[c & 15];
        } else {
          quoted += char(c);
        }
    }
  }
  return quoted + "'";
}

std::string InQuotes(const std::string& text) { return Plain(text) ? "'" + text + "'" : Quoted(text); }

}  // namespace mask13::cli
