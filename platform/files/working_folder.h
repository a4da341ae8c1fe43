// The working directory as the windowed programs save their frames in it,
// by POSIX: the file written by files::WriteNewFile, named by the path the
// directory had at the start where it has none now, told apart from another
// file of the same name by device and inode.
#pragma once
#include <string>
#include <vector>

#include "platform/windowed/screenshot.h"

namespace mask13::files {

class WorkingFolder final : public windowed::Folder {
 public:
  WorkingFolder();
  std::string Shown(const std::string& name) override;
  Written WriteNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& problem) override;
  bool Identify(const std::string& name, windowed::FileId& id) override;

 private:
  std::string startDir_;  // the working directory at the start, for when it is gone
};

}  // namespace mask13::files
