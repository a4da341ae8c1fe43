#include "tools/facecap/output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The name a path ends at once every symbolic link in its last part is
// followed, whether or not that name exists yet. False with errno set.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = 0;
    target = link[0] == '/' ? std::string(link) : DirOf(target) + "/" + link;
  }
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
};

bool LandsOn(const std::string& path, Landing& landing) {
  struct stat st;
  if (path == "-" ? fstat(STDOUT_FILENO, &st) == 0 : stat(path.c_str(), &st) == 0) {
    landing = {true, st.st_dev, st.st_ino, ""};
    return true;
  }
  std::string target;
  if (path == "-" || errno != ENOENT || !FollowLinks(path, target) || stat(DirOf(target).c_str(), &st) != 0)
    return false;
  landing = {false, st.st_dev, st.st_ino, BaseOf(target)};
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
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  if (path == "/dev/stdin") return STDIN_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t length = strlen(prefix);
    if (path.compare(0, length, prefix) != 0 || path.size() == length || path.size() > length + 9) continue;
    int fd = 0;
    for (size_t i = length; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

bool IsTerminal(const std::string& path) {
  const int fd = DescriptorNamed(path);
  return fd >= 0 && !Owned(fd) && isatty(fd);
}

bool CanCreateIn(const std::string& dir, std::string& error) {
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

Output::Output(std::string path) : path_(std::move(path)), name_(NameOf(path_)) {}

Output::~Output() { Abandon(); }

bool Output::Fail(const char* what, std::string& error) {
  error = name_ + ": " + what + ": " + strerror(errno);
  return false;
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
    return true;
  }
  // A replacement would be a new file: the other names would keep the old
  // contents, and the owner would become whoever runs this.
  if (exists && st.st_nlink > 1) return OpenInPlace("it has other names", error);
  if (exists && st.st_uid != geteuid()) return OpenInPlace("it belongs to another user", error);
  if (!FollowLinks(path_, target_)) return Fail("cannot create", error);
  const std::string dir = DirOf(target_);
  const std::string pattern = dir + "/.facecap-XXXXXX";
  {
    const SignalsHeld held;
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
  if (fd_ < 0) {
    // A folder that takes no new files may still let its files be written.
    if (exists) return OpenInPlace(("its folder " + Quoted(dir) + " takes no new files").c_str(), error);
    error = name_ + ": cannot create in its folder " + Quoted(dir) + ": " + strerror(errno);
    return false;
  }
  Own(fd_);
  way_ = Way::kReplace;
  // A replaced file keeps its permissions (never set-user-ID or the like); a
  // new one gets what open(2) would give it.
  fchmod(fd_, exists ? st.st_mode & 0777 : NewFileMode());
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
  const int closed = close(fd_);
  ForgetFd();
  if (closed != 0) {
    Fail("cannot write", error);
    Abandon();
    return false;
  }
  if (slot_ < 0) return true;
  const SignalsHeld held;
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
    close(fd_);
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
  if (!LandsOn(a, x) || !LandsOn(b, y)) return false;
  return x.exists == y.exists && x.dev == y.dev && x.ino == y.ino && x.leaf == y.leaf;
}

}  // namespace mask13::capture
