#include "platform/files/working_folder.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files.h"

namespace mask13::files {
namespace {

// The working directory's path, "" where it has none (it was removed).
std::string WorkingDirectory() {
  std::string path;
  if (char* cwd = getcwd(nullptr, 0)) {
    path = cwd;
    free(cwd);
  }
  return path;
}

// A directory that was removed has no links left, though a process in it
// may still stand there.
bool WorkingDirectoryGone() {
  struct stat st;
  return stat(".", &st) == 0 && st.st_nlink == 0;
}

}  // namespace

WorkingFolder::WorkingFolder() : startDir_(WorkingDirectory()) {}

std::string WorkingFolder::Shown(const std::string& name) {
  std::string dir = WorkingDirectory();
  if (dir.empty()) dir = startDir_;
  if (dir.empty()) return name;
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

WorkingFolder::Written WorkingFolder::WriteNew(const std::string& name, const std::vector<uint8_t>& bytes,
                                               std::string& problem) {
  const int error = WriteNewFile(".", name, bytes.data(), bytes.size());
  if (!error) return Written::kWritten;
  if (error == EEXIST) return Written::kTaken;
  if (WorkingDirectoryGone()) return Written::kGone;
  problem = strerror(error);
  return Written::kFailed;
}

bool WorkingFolder::Identify(const std::string& name, windowed::FileId& id) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return false;
  id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace mask13::files
