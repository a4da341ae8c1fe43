#include "platform/windows/files.h"

#include "platform/windows/text.h"

namespace mask13::windows {

DWORD WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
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
  if (file == INVALID_HANDLE_VALUE) return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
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
    return error;
  }
  SetFileAttributesW(final.c_str(), FILE_ATTRIBUTE_NORMAL);
  return 0;
}

std::string WorkingFolder::Shown(const std::string& name) {
  wchar_t full[MAX_PATH];
  return GetFullPathNameW(Utf16(name).c_str(), MAX_PATH, full, nullptr) ? Utf8(full) : name;
}

WorkingFolder::Written WorkingFolder::WriteNew(const std::string& name, const std::vector<uint8_t>& bytes,
                                               std::string& problem) {
  const DWORD error = WriteNewFile(name, bytes);
  if (!error) return Written::kWritten;
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Written::kTaken;
  problem = SystemMessage(error);
  return Written::kFailed;
}

bool WorkingFolder::Identify(const std::string& name, windowed::FileId& id) {
  // Opened for no access, so that a file another program holds open is
  // still read; a link is the link itself, not what it names.
  const HANDLE file = CreateFileW(Utf16(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return false;
  id = {info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return true;
}

}  // namespace mask13::windows
