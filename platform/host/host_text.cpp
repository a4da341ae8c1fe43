/*
 * Converts text byte by byte: each character is looked up as a Unicode code point and appended as
 * one to three UTF-8 bytes, and HostText also drops the CR of a CR LF pair.
 */
#include "platform/host/host_text.h"

#include <stdint.h>

#include "platform/pc/cp437.h"

namespace mask13::host {
namespace {

// One character of code page 437 in UTF-8.
void AppendCp437(std::string& out, uint8_t c) {
  const uint16_t code = pc::Cp437ToUnicode(c);
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    // 20A7h, for one, becomes E2h 82h A7h.
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Cp437ToUtf8(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) AppendCp437(out, uint8_t(text[i]));
  return out;
}

std::string HostText(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    // A CR on its own, or as the last character, is kept.
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;  // CR LF ends a line as LF
    AppendCp437(out, uint8_t(text[i]));
  }
  return out;
}

}  // namespace mask13::host
