#include "tools/facecap/output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mask13::capture {
namespace {

// The temporary files that exist, where a signal handler can reach them: each
// entry is filled and marked live, or unmarked and removed, with the end
// signals blocked, so a handler never sees half an entry.
constexpr int kSlots = 8;  // a run holds at most three at once: GIF, RGB, one PNG
struct Slot {
  char path[PATH_MAX];
  volatile sig_atomic_t live;
};
Slot slots[kSlots];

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

Output::Output(std::string path) : path_(std::move(path)), name_(path_ == "-" ? "standard output" : path_) {}

Output::~Output() { Abandon(); }

bool Output::Fail(const char* what, std::string& error) {
  error = name_ + ": " + what + ": " + strerror(errno);
  return false;
}

bool Output::Open(std::string& error) {
  if (path_ == "-") {
    fd_ = STDOUT_FILENO;
    return true;
  }
  struct stat st;
  const bool exists = stat(path_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail("cannot write", error);
  if (exists && !S_ISREG(st.st_mode)) {
    // Written straight, never replaced; a directory refuses here.
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0 || Fail("cannot write", error);
  }
  if (!FollowLinks(path_, target_)) return Fail("cannot create", error);
  const std::string pattern = DirOf(target_) + "/.facecap-XXXXXX";
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return Fail("cannot create", error);
  }
  {
    const SignalsHeld held;
    slot_ = 0;
    while (slot_ < kSlots && slots[slot_].live) ++slot_;
    if (slot_ == kSlots) {
      slot_ = -1;
      errno = EMFILE;
      return Fail("cannot create", error);
    }
    memcpy(slots[slot_].path, pattern.c_str(), pattern.size() + 1);
    fd_ = mkostemp(slots[slot_].path, O_CLOEXEC);
    if (fd_ < 0) {
      slot_ = -1;
      return Fail("cannot create", error);
    }
    slots[slot_].live = 1;
  }
  // A replaced file keeps its permissions (never set-user-ID or the like); a
  // new one gets what open(2) would give it.
  fchmod(fd_, exists ? st.st_mode & 0777 : NewFileMode());
  return true;
}

bool Output::Write(const void* data, size_t size, std::string& error) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, at, size);
    if (n < 0 && errno == EINTR) continue;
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
  if (path_ == "-") {  // the shell's, left open
    fd_ = -1;
    return true;
  }
  const int closed = close(fd_);
  fd_ = -1;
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
  if (fd_ >= 0 && path_ != "-") close(fd_);
  fd_ = -1;
  if (slot_ < 0) return;
  const SignalsHeld held;
  unlink(slots[slot_].path);
  slots[slot_].live = 0;
  slot_ = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  Landing x, y;
  if (!LandsOn(a, x) || !LandsOn(b, y)) return false;
  return x.exists == y.exists && x.dev == y.dev && x.ino == y.ino && x.leaf == y.leaf;
}

}  // namespace mask13::capture
