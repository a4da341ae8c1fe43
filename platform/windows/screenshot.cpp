#include "platform/windows/screenshot.h"

#include <stdio.h>
#include <windows.h>

#include "platform/windows/png.h"
#include "platform/windows/text.h"

namespace mask13::windows {

std::string ScreenshotName(const char* program, int64_t frame) {
  char number[24];
  snprintf(number, sizeof number, "%05lld", static_cast<long long>(frame));
  return std::string(program) + "-" + number + ".png";
}

std::string WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::wstring final = Utf16(path);
  // The temporary name is the process's and the clock's, hidden, beside the file.
  const size_t slash = path.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  const std::wstring temporary = Utf16(dir + ".mask13-" + std::to_string(GetCurrentProcessId()) + "-" +
                                       std::to_string(t.QuadPart) + ".tmp");
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot create a file beside it: " + SystemMessage(GetLastError());
  DWORD error = 0;
  size_t done = 0;
  while (!error && done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) || n == 0)
      error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    done += n;
  }
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  CloseHandle(file);
  // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is taken.
  if (!error && !MoveFileExW(temporary.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH)) error = GetLastError();
  if (error) {
    DeleteFileW(temporary.c_str());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? "a file of that name is there"
                                                                         : SystemMessage(error);
  }
  SetFileAttributesW(final.c_str(), FILE_ATTRIBUTE_NORMAL);
  return "";
}

void ScreenshotSaver::Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) {
  const std::string name = ScreenshotName(program_, frame);
  // The line names the file by its full path: a program started by a double
  // click has a working folder the user did not choose.
  std::string shown = name;
  wchar_t full[MAX_PATH];
  if (GetFullPathNameW(Utf16(name).c_str(), MAX_PATH, full, nullptr)) shown = Utf8(full);
  std::vector<uint8_t> png;
  const std::string problem = EncodeFramePng(screen, dac, png) ? WriteNewFile(name, png) : "out of memory";
  say_(std::string(program_) + (problem.empty() ? ": saved frame " + std::to_string(frame) + " as " + shown
                                                : ": cannot save frame " + std::to_string(frame) + " as " + shown +
                                                      ": " + problem));
}

}  // namespace mask13::windows
