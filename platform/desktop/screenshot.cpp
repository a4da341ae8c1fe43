#include "platform/desktop/screenshot.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/frame.h"
#include "platform/files/files.h"
#include "platform/host/frame_png.h"

namespace mask13::desktop {
namespace {

// The encoded file, gathered in memory so that it reaches the disk in one write.
bool Gather(void* context, const uint8_t* data, size_t size) {
  try {
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(),
                                                        data, data + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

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

std::string ScreenshotName(const char* program, int64_t frame) {
  char number[24];
  snprintf(number, sizeof number, "%05lld", static_cast<long long>(frame));
  return std::string(program) + "-" + number + ".png";
}

bool EncodePng(const uint8_t* screen, const uint8_t* dac, std::vector<uint8_t>& png, std::string& problem) {
  png.clear();
  std::string message;
  switch (png::WriteFrame(Gather, &png, screen, dac, &message)) {
    case png::Result::kWritten: return true;
    case png::Result::kSinkFailed:
    case png::Result::kOutOfMemory: problem = "out of memory"; return false;
    case png::Result::kFailed: problem = "libpng: " + message; return false;
  }
  return false;
}

ScreenshotSaver::ScreenshotSaver(const char* program, std::function<void(const std::string&)> say)
    : program_(program), say_(std::move(say)), startDir_(WorkingDirectory()) {}

// The line names the file by its full path, where it can: a program started
// from a menu has a working directory the user did not choose.
std::string ScreenshotSaver::Shown(const std::string& name) const {
  std::string dir = WorkingDirectory();
  if (dir.empty()) dir = startDir_;
  if (dir.empty()) return name;
  return dir + (dir.back() == '/' ? "" : "/") + name;
}

bool ScreenshotSaver::AlreadySaved(int64_t frame, const std::string& name) const {
  struct stat st;
  return frame == savedFrame_ && lstat(name.c_str(), &st) == 0 && uint64_t(st.st_dev) == savedDevice_ &&
         uint64_t(st.st_ino) == savedInode_;
}

void ScreenshotSaver::Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) {
  const std::string name = ScreenshotName(program_, frame), shown = Shown(name);
  const std::string number = std::to_string(frame);
  if (AlreadySaved(frame, name)) {
    say_(std::string(program_) + ": frame " + number + " is already saved as " + shown);
    return;
  }
  std::vector<uint8_t> png;
  std::string problem;
  if (EncodePng(screen, dac, png, problem)) {
    const int error = files::WriteNewFile(".", name, png.data(), png.size());
    if (error == EEXIST) problem = "a file of that name exists";
    else if (error && WorkingDirectoryGone()) problem = "the folder is gone";
    else if (error) problem = strerror(error);
  }
  if (!problem.empty()) {
    say_(std::string(program_) + ": cannot save frame " + number + " as " + shown + ": " + problem);
    return;
  }
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    savedFrame_ = frame;
    savedDevice_ = uint64_t(st.st_dev);
    savedInode_ = uint64_t(st.st_ino);
  }
  say_(std::string(program_) + ": saved frame " + number + " as " + shown);
}

}  // namespace mask13::desktop
