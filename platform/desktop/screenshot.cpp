#include "platform/desktop/screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "engine/frame.h"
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

std::string Errno(int error) { return strerror(error); }

// Writes all of `bytes` to fd and flushes them to the disk; 0 or the error.
int WriteAndSync(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += size_t(n);
  }
  return fsync(fd) == 0 ? 0 : errno;
}

std::string Exists(int error) { return error == EEXIST ? "a file of that name exists" : Errno(error); }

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

std::string WriteNewFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                         TempFile temp) {
  const std::string path = dir + "/" + name;
  if (temp == TempFile::kUnnamed) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      int error = WriteAndSync(fd, bytes);
      if (!error) {
        // The file gets its name only now, whole, and only if the name is free.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
      }
      close(fd);
      if (error != ENOENT) return error ? Exists(error) : "";  // ENOENT: no /proc to link from
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Errno(errno);  // the directory refuses any new file
    }
  }
  // A hidden name beside the final one, removed however the write ends.
  std::string made = dir + "/." + name + ".XXXXXX";
  const int fd = mkstemp(made.data());
  if (fd < 0) return Errno(errno);
  const mode_t mask = umask(0);
  umask(mask);
  int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (!error) error = WriteAndSync(fd, bytes);
  if (close(fd) != 0 && !error) error = errno;
  if (!error && link(made.c_str(), path.c_str()) != 0) {
    error = errno;
    // A file system without hard links: a rename that never replaces.
    if (error == EPERM || error == EOPNOTSUPP)
      error = syscall(SYS_renameat2, AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), 1 /* RENAME_NOREPLACE */) == 0
                  ? 0
                  : errno;
  }
  unlink(made.c_str());
  return error ? Exists(error) : "";
}

void ScreenshotSaver::Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) {
  const std::string name = ScreenshotName(program_, frame);
  // The line names the file by its full path, where it can: a program started
  // from a menu has a working directory the user did not choose.
  std::string shown = name;
  if (char* cwd = getcwd(nullptr, 0)) {
    shown = std::string(cwd) + (cwd[strlen(cwd) - 1] == '/' ? "" : "/") + name;
    free(cwd);
  }
  std::vector<uint8_t> png;
  std::string problem;
  if (EncodePng(screen, dac, png, problem)) problem = WriteNewFile(".", name, png);
  say_(std::string(program_) + (problem.empty() ? ": saved frame " + std::to_string(frame) + " as " + shown
                                                : ": cannot save frame " + std::to_string(frame) + " as " + shown +
                                                      ": " + problem));
}

}  // namespace mask13::desktop
