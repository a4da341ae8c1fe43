#include "platform/windows/console.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/text.h"

namespace mask13::windows {
namespace {

// The parent's console, attached once when a stream has no handle of its own.
HANDLE ParentConsole() {
  static HANDLE console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

HANDLE Handle(Stream stream) {
  const HANDLE h = GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h && h != INVALID_HANDLE_VALUE) return h;
  return ParentConsole();
}

}  // namespace

std::string WindowsText(const std::string& utf8) {
  std::string text;
  text.reserve(utf8.size() + utf8.size() / 32);
  for (char c : utf8) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string Write(Stream stream, const std::string& utf8) {
  if (utf8.empty()) return "";
  const HANDLE h = Handle(stream);
  if (h == INVALID_HANDLE_VALUE) return "";  // started without a console or a redirection
  const std::string text = WindowsText(utf8);
  DWORD mode;
  if (GetConsoleMode(h, &mode)) {
    // A console shows characters, not bytes: the box-drawing blocks of the
    // credits reach it whatever its code page.
    const std::wstring wide = Utf16(text);
    size_t done = 0;
    while (done < wide.size()) {
      DWORD n = 0;
      if (!WriteConsoleW(h, wide.data() + done, DWORD(wide.size() - done), &n, nullptr) || n == 0)
        return SystemMessage(GetLastError());
      done += n;
    }
    return "";
  }
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    if (!WriteFile(h, text.data() + done, DWORD(text.size() - done), &n, nullptr) || n == 0)
      return SystemMessage(GetLastError());
    done += n;
  }
  return "";
}

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; wide && i < count; ++i) args.push_back(Utf8(wide[i]));
  if (wide) LocalFree(wide);
  return args;
}

}  // namespace mask13::windows
