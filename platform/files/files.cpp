#include "platform/files/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mask13::files {
namespace {

int WriteAndSync(int fd, const void* data, size_t size) {
  const int error = WriteAll(fd, data, size);
  if (error) return error;
  return fsync(fd) == 0 ? 0 : errno;
}

// The unnamed file, linked to `path` once whole. -1 where this directory
// cannot make one or there is no /proc to link it from: the caller makes a
// named temporary instead.
int WriteUnnamed(const std::string& dir, const std::string& path, const void* data, size_t size) {
  const mode_t mask = umask(0);
  umask(mask);
  const int fd = OpenUnnamed(dir, 0666 & ~mask);
  if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT ? -1 : errno;
  int error = WriteAndSync(fd, data, size);
  if (!error) error = NameUnnamed(fd, path);  // only now, whole, and only if the name is free
  close(fd);
  return error == ENOENT ? -1 : error;
}

// A hidden name beside the final one, removed however the write ends.
int WriteNamed(const std::string& dir, const std::string& name, const void* data, size_t size) {
  const std::string path = dir + "/" + name;
  std::string made = dir + "/." + name + ".XXXXXX";
  const int fd = mkstemp(made.data());
  if (fd < 0) return errno;
  const mode_t mask = umask(0);
  umask(mask);
  int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (!error) error = WriteAndSync(fd, data, size);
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
  return error;
}

}  // namespace

int WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += size_t(n);
  }
  return 0;
}

int OpenUnnamed(const std::string& dir, unsigned mode) {
  const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
  if (fd < 0) return -1;
  // The name is given through /proc; without it the file could never get one.
  if (access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0 || fchmod(fd, mode_t(mode)) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int NameUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int WriteNewFile(const std::string& dir, const std::string& name, const void* data, size_t size, TempFile temp) {
  if (temp == TempFile::kUnnamed) {
    const int error = WriteUnnamed(dir, dir + "/" + name, data, size);
    if (error >= 0) return error;
  }
  return WriteNamed(dir, name, data, size);
}

void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int held = open("/dev/null", O_RDONLY);
      if (held >= 0 && held != fd) close(held);  // the lowest free number is fd itself
    }
}

}  // namespace mask13::files
