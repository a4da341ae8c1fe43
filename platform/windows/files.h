// Files on Windows: a new file that never replaces one, and the working
// folder as the windowed programs save their frames in it.
#pragma once
#include <stdint.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windowed/screenshot.h"

namespace mask13::windows {

// Writes `bytes` as the new file `path`: 0 once it is there whole, otherwise
// the Windows error code of what failed (ERROR_ALREADY_EXISTS or
// ERROR_FILE_EXISTS: the name is taken), with nothing left behind. It is
// written whole under a hidden temporary name beside it and then given its
// name, which fails if a file has taken it; the temporary file goes in any
// case.
DWORD WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes);

class WorkingFolder final : public windowed::Folder {
 public:
  std::string Shown(const std::string& name) override;
  Written WriteNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& problem) override;
  bool Identify(const std::string& name, windowed::FileId& id) override;
};

}  // namespace mask13::windows
