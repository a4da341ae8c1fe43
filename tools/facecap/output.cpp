#include "tools/facecap/output.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/files.h"

namespace mask13::capture {
namespace {

// The temporary files that exist and the files begun in place, where a signal
// handler can reach them: each entry is filled and marked live, or unmarked
// and removed, with the end signals blocked, so a handler never sees half an
// entry.
constexpr int kSlots = 8;  // a run holds at most three at once: GIF, RGB, one PNG
struct Slot {
  char path[PATH_MAX];  // a temporary file's, removed
  int fd;               // or a file begun in place, cut to nothing
  volatile sig_atomic_t live;
};
Slot slots[kSlots];

// Takes a free slot, with the end signals held; false with errno set when none is left.
bool TakeSlot(int& slot) {
  slot = 0;
  while (slot < kSlots && slots[slot].live) ++slot;
  if (slot < kSlots) return true;
  slot = -1;
  errno = EMFILE;
  return false;
}

// The descriptors that outputs opened themselves: a path naming one of them
// names no descriptor the user gave.
int ownFds[kSlots];
int ownCount = 0;

void Own(int fd) {
  if (ownCount < kSlots) ownFds[ownCount++] = fd;
}

void Disown(int fd) {
  for (int i = 0; i < ownCount; ++i)
    if (ownFds[i] == fd) {
      ownFds[i] = ownFds[--ownCount];
      return;
    }
}

bool Owned(int fd) {
  for (int i = 0; i < ownCount; ++i)
    if (ownFds[i] == fd) return true;
  return false;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

extern "C" void OnEndSignal(int signal) {
  RemoveTemporaries();
  // The default action, once this handler returns and the signal is unblocked.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a folder is the one through which this process's descriptors are
// named (/proc/self/fd, or its thread's), told by the folder itself, however
// the path to it is spelt.
bool IsDescriptorFolder(const std::string& dir) {
  struct stat st, own;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (const char* fds : {"/proc/self/fd", "/proc/thread-self/fd"})
    if (stat(fds, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino) return true;
  return false;
}

// A descriptor's name in that folder as its number; leading zeros are taken,
// as /dev/fd/01 is 1 in a shell. A number too large for any descriptor is
// INT_MAX, which none holds. -1 when the name is no number.
int DescriptorNumber(const std::string& name) {
  if (name.empty()) return -1;
  long long fd = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return -1;
    fd = std::min<long long>(fd * 10 + (c - '0'), INT_MAX);
  }
  return int(fd);
}

// Without /proc the descriptors are known only by the names the system
// gives them: /dev/stdout, /dev/stderr, /dev/stdin and /dev/fd/N.
int DescriptorNamedWithoutProc(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  if (path == "/dev/stdin") return STDIN_FILENO;
  return path.compare(0, 8, "/dev/fd/") == 0 ? DescriptorNumber(path.substr(8)) : -1;
}

// Whether a file is a mount point of its own (a bind-mounted file), which no
// rename can replace.
bool IsMountPoint(const std::string& path) {
  struct statx st;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0 &&
      (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // An older kernel: a mount of another file system at least shows in the device.
  struct stat file, folder;
  return stat(path.c_str(), &file) == 0 && stat(DirOf(path).c_str(), &folder) == 0 && file.st_dev != folder.st_dev;
}

// A device whose writes all vanish (the memory driver's null and zero): any
// number of outputs may go there at once.
bool Discards(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && (minor(st.st_rdev) == 3 || minor(st.st_rdev) == 5);
}

// Where the symbolic link `at` leads, into `at`: 1 when it was a link, 0 when
// it is no link or not there, -1 with errno set when it cannot be read.
int StepThroughLink(std::string& at) {
  struct stat st;
  if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  char link[PATH_MAX];
  const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
  if (n < 0) return -1;
  link[n] = 0;
  at = link[0] == '/' ? std::string(link) : DirOf(at) + "/" + link;
  return 1;
}

// The name a path ends at once every symbolic link in its last part is
// followed, whether or not that name exists yet. False with errno set.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops)
    if (const int stepped = StepThroughLink(target); stepped <= 0) return stepped == 0;
  errno = ELOOP;
  return false;
}

// The permissions a new file gets from open(2): 0666 less the umask.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

struct Landing {
  bool exists;
  dev_t dev;
  ino_t ino;
  std::string leaf;  // the name to be made, when it does not exist
  bool discards;     // a device that takes every write and keeps none
};

bool LandsOn(const std::string& path, Landing& landing) {
  struct stat st;
  if (path == "-" ? fstat(STDOUT_FILENO, &st) == 0 : stat(path.c_str(), &st) == 0) {
    landing = {true, st.st_dev, st.st_ino, "", Discards(st)};
    return true;
  }
  std::string target;
  if (path == "-" || errno != ENOENT || !FollowLinks(path, target) || stat(DirOf(target).c_str(), &st) != 0)
    return false;
  landing = {false, st.st_dev, st.st_ino, BaseOf(target), false};
  return true;
}

}  // namespace

void RemoveTemporaries() {
  for (Slot& slot : slots)
    if (slot.live) {
      if (slot.fd >= 0)
        (void)!ftruncate(slot.fd, 0);
      else
        unlink(slot.path);
      slot.live = 0;
    }
}

void RemoveTemporariesOnSignals() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);  // one handler at a time
  for (int s : kEndSignals) {
    struct sigaction before;
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
  }
}

int DescriptorNamed(const std::string& path) {
  if (path == "-") return STDOUT_FILENO;
  // Each symbolic link on the way is followed until the name is an entry of
  // the descriptors' folder (then it is the descriptor, never the file behind
  // it) or no link.
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (IsDescriptorFolder(DirOf(at))) return DescriptorNumber(BaseOf(at));
    if (StepThroughLink(at) <= 0) break;
  }
  struct stat st;
  return stat("/proc/self/fd", &st) == 0 ? -1 : DescriptorNamedWithoutProc(path);
}

bool CanCreateIn(const std::string& dir, std::string& error) {
  // An unnamed file is never seen, whatever ends the process.
  if (const int unnamed = files::OpenUnnamed(dir, 0600); unnamed >= 0) {
    close(unnamed);
    return true;
  }
  const std::string pattern = dir + "/.facecap-XXXXXX";
  const SignalsHeld held;  // the trial file is gone before any end signal is seen
  int slot = -1, fd = -1;
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
  } else if (TakeSlot(slot)) {
    memcpy(slots[slot].path, pattern.c_str(), pattern.size() + 1);
    fd = mkostemp(slots[slot].path, O_CLOEXEC);
  }
  if (fd < 0) {
    error = Quoted(dir) + ": cannot create files in it: " + strerror(errno);
    return false;
  }
  close(fd);
  unlink(slots[slot].path);
  return true;
}

namespace {

std::string NameOf(const std::string& path) {
  switch (DescriptorNamed(path)) {
    case STDIN_FILENO: return "standard input";
    case STDOUT_FILENO: return "standard output";
    case STDERR_FILENO: return "standard error";
    default: return Quoted(path);
  }
}

}  // namespace

Output::Output(std::string path, Kind kind)
    : path_(std::move(path)), name_(NameOf(path_)), binary_(kind == Kind::kBinary) {}

Output::~Output() { Abandon(); }

bool Output::Fail(const char* what, std::string& error) {
  error = name_ + ": " + what + ": " + strerror(errno);
  return false;
}

bool Output::RefuseTerminal(int fd, std::string& error) {
  if (!binary_ || !isatty(fd)) return false;
  terminal_ = true;
  error = name_ + " is a terminal";
  return true;
}

void Output::ForgetFd() {
  Disown(fd_);
  fd_ = -1;
}

bool Output::Open(std::string& error) {
  if (const int named = DescriptorNamed(path_); named >= 0) {
    // The shell's descriptor, as it is. One that is closed (or holds a closed
    // number's place), or open only for reading, cannot take the output.
    const int flags = Owned(named) ? -1 : fcntl(named, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
      errno = EBADF;
      return Fail("cannot write", error);
    }
    if (RefuseTerminal(named, error)) return false;
    way_ = Way::kDescriptor;
    fd_ = named;
    return true;
  }
  struct stat st;
  const bool exists = stat(path_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail("cannot write", error);
  if (exists && !S_ISREG(st.st_mode)) {
    // Written straight, never replaced; a directory refuses here.
    way_ = Way::kStraight;
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot write", error);
    Own(fd_);
    if (RefuseTerminal(fd_, error)) {
      close(fd_);
      ForgetFd();
      return false;
    }
    return true;
  }
  // A replacement would be a new file: the other names would keep the old
  // contents, the owner would become whoever runs this, and a mount point
  // cannot be renamed over.
  if (exists && st.st_nlink > 1) return OpenInPlace("it has other names", error);
  if (exists && st.st_uid != geteuid()) return OpenInPlace("it belongs to another user", error);
  if (!FollowLinks(path_, target_)) return Fail("cannot create", error);
  if (exists && IsMountPoint(target_)) return OpenInPlace("it is a mount point", error);
  const std::string dir = DirOf(target_);
  // A replaced file keeps its permissions (never set-user-ID or the like); a
  // new one gets what open(2) would give it.
  const mode_t mode = exists ? st.st_mode & 0777 : NewFileMode();
  const std::string pattern = dir + "/.facecap-XXXXXX";
  {
    const SignalsHeld held;
    // The file has no name until it is whole, so that nothing is left of it
    // whatever ends the process; where the file system cannot do that, it
    // has a hidden name that the end signals remove.
    fd_ = files::OpenUnnamed(dir, mode);
    unnamed_ = fd_ >= 0;
    if (!unnamed_) {
      if (!TakeSlot(slot_)) return Fail("cannot create", error);
      if (pattern.size() < PATH_MAX) {
        memcpy(slots[slot_].path, pattern.c_str(), pattern.size() + 1);
        slots[slot_].fd = -1;
        fd_ = mkostemp(slots[slot_].path, O_CLOEXEC);
      } else {
        errno = ENAMETOOLONG;
      }
      if (fd_ >= 0) slots[slot_].live = 1;
      if (fd_ < 0) slot_ = -1;
    }
  }
  if (fd_ < 0) {
    // A folder that takes no new files may still let its files be written.
    if (exists) return OpenInPlace(("its folder " + Quoted(dir) + " takes no new files").c_str(), error);
    error = name_ + ": cannot create in its folder " + Quoted(dir) + ": " + strerror(errno);
    return false;
  }
  Own(fd_);
  way_ = Way::kReplace;
  if (!unnamed_) fchmod(fd_, mode);
  if (!exists) return true;
  // A file this user may not write is refused, as the shell refuses it.
  if (faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
    const int cause = errno;
    Abandon();
    errno = cause;
    return Fail("cannot write", error);
  }
  // The replacement keeps the file's group, or the file is written in place:
  // the group's members would lose it otherwise.
  struct stat made;
  if (fstat(fd_, &made) == 0 && made.st_gid != st.st_gid &&
      (fchown(fd_, uid_t(-1), st.st_gid) != 0 || fchmod(fd_, mode) != 0)) {
    Abandon();
    return OpenInPlace("its group cannot be kept", error);
  }
  return true;
}

// The file itself, opened as it is: no O_CREAT (which a sticky folder can
// refuse for another user's file) and no O_TRUNC (nothing changes before the
// first write).
bool Output::OpenInPlace(const char* why, std::string& error) {
  way_ = Way::kInPlace;
  fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error = name_ + ": cannot write it in place (" + why + "): " + strerror(errno);
    return false;
  }
  Own(fd_);
  return true;
}

bool Output::Write(const void* data, size_t size, std::string& error) {
  if (way_ == Way::kInPlace && slot_ < 0) {
    // The first write: the old contents go, and from here on a failure or an
    // end signal cuts the file to nothing.
    const SignalsHeld held;
    if (!TakeSlot(slot_) || ftruncate(fd_, 0) != 0) {
      slot_ = -1;
      return Fail("cannot write", error);
    }
    slots[slot_].fd = fd_;
    slots[slot_].live = 1;
  }
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor that is full (a pipe whose reader set
      // O_NONBLOCK on it): wait until it takes more.
      pollfd ready = {fd_, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return Fail("cannot write", error);
      continue;
    }
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return Fail("cannot write", error);
    }
    at += n;
    size -= size_t(n);
  }
  return true;
}

bool Output::Finish(std::string& error) {
  if (fd_ < 0) return true;
  if (way_ == Way::kDescriptor) {  // the shell's, left open
    fd_ = -1;
    return true;
  }
  if (way_ == Way::kInPlace) {
    if (slot_ < 0 && !Write("", 0, error)) {  // nothing written: the old contents go all the same
      Abandon();
      return false;
    }
    const SignalsHeld held;
    const int closed = close(fd_);
    ForgetFd();
    if (closed != 0) {
      Fail("cannot write", error);
      (void)!truncate(path_.c_str(), 0);
    }
    slots[slot_].live = 0;
    slot_ = -1;
    return closed == 0;
  }
  if (way_ == Way::kStraight) {
    const int closed = close(fd_);
    ForgetFd();
    return closed == 0 || Fail("cannot write", error);
  }
  // On the disk before it takes the name, so that a crash after the rename
  // never leaves the name on a file that is empty or cut short.
  if (fsync(fd_) != 0) {
    Fail("cannot write", error);
    Abandon();
    return false;
  }
  const SignalsHeld held;
  if (unnamed_) {
    // Named only now, whole: beside the final name, and at once renamed over it.
    std::string hidden;
    int linked = EEXIST;
    for (int tries = 0; linked == EEXIST && tries < 100; ++tries) {
      hidden = DirOf(target_) + "/.facecap-" + std::to_string(getpid()) + "-" + std::to_string(tries);
      linked = files::NameUnnamed(fd_, hidden);
    }
    if (linked != 0) {
      errno = linked;
      Fail("cannot write", error);
      Abandon();
      return false;
    }
    const bool renamed = rename(hidden.c_str(), target_.c_str()) == 0 || Fail("cannot write", error);
    if (!renamed) unlink(hidden.c_str());
    const int closed = close(fd_);
    ForgetFd();
    return renamed && (closed == 0 || Fail("cannot write", error));
  }
  const int closed = close(fd_);
  ForgetFd();
  if (closed != 0) {
    Fail("cannot write", error);
    Abandon();
    return false;
  }
  const bool renamed = rename(slots[slot_].path, target_.c_str()) == 0 || Fail("cannot write", error);
  if (!renamed) unlink(slots[slot_].path);
  slots[slot_].live = 0;
  slot_ = -1;
  return renamed;
}

void Output::Abandon() {
  const SignalsHeld held;
  if (fd_ >= 0 && way_ != Way::kDescriptor) {
    if (way_ == Way::kInPlace && slot_ >= 0) (void)!ftruncate(fd_, 0);  // begun: cut; not begun: untouched
    close(fd_);  // an unnamed file goes with it
    Disown(fd_);
  }
  fd_ = -1;
  if (slot_ < 0) return;
  if (way_ == Way::kReplace) unlink(slots[slot_].path);
  slots[slot_].live = 0;
  slot_ = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  Landing x, y;
  const bool xKnown = LandsOn(a, x), yKnown = LandsOn(b, y);
  if (a == b) return !(xKnown && x.discards);
  if (!xKnown || !yKnown) return false;
  if (x.discards && y.discards) return false;  // nothing is kept to be overwritten
  return x.exists == y.exists && x.dev == y.dev && x.ino == y.ino && x.leaf == y.leaf;
}

std::string LandsInFolder(const std::string& path, const std::string& dir,
                          const std::function<bool(const std::string&)>& wanted) {
  Landing out;
  struct stat folder;
  if (!LandsOn(path, out) || out.discards || stat(dir.c_str(), &folder) != 0) return "";
  if (!out.exists && out.dev == folder.st_dev && out.ino == folder.st_ino && wanted(out.leaf)) return out.leaf;
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      Landing entry;
      if (wanted(e->d_name) && LandsOn(dir + "/" + e->d_name, entry) && entry.exists == out.exists &&
          entry.dev == out.dev && entry.ino == out.ino && entry.leaf == out.leaf) {
        found = e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}

}  // namespace mask13::capture
