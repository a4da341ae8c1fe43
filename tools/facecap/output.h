// Where facecap's outputs go, decided when each is opened, before the first
// frame:
//  - "-", and any path that leads to an entry of the process's own descriptor
//    folder (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N,
//    however spelt: /dev/./stdout, //dev/stdout), is the open descriptor
//    itself, written at its position and in its mode (a file opened for
//    appending is appended to); never closed, replaced or cut.
//  - A device, a FIFO or a socket is written straight, never replaced.
//  - Binary output is refused on a terminal, however it is named.
//  - A regular file, or a name that does not exist yet, is written as a new
//    file in its own folder, which gets a name only once complete and flushed
//    to the disk and is then renamed over that name; a symbolic link is
//    followed first, and the name it points at is replaced the same way. The
//    new file has no name while it is written where the file system allows
//    (O_TMPFILE), so that nothing is left of it whatever ends the process;
//    elsewhere it has a hidden temporary name. A replaced file keeps its
//    permissions and its group.
//  - A regular file that the user may not write is refused, as the shell
//    refuses it.
//  - A regular file that has other names (hard links), belongs to another
//    user, is a mount point of its own, has a group its replacement could not
//    get, or sits in a folder that takes no new files is written in place
//    instead, so that it stays the same file with the same owner. Its old
//    contents go at the first write; if the run then fails or is ended, the
//    file is cut to nothing, so it never looks complete.
//  - Anything else is refused when it is opened, in one clause naming the
//    file or the folder and the cause.
// Whatever fails or ends the run before an output is complete, its temporary
// file goes.
#pragma once
#include <stddef.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/cli/quoted.h"

namespace mask13::capture {

// From here on SIGINT, SIGTERM and SIGHUP remove every temporary file, cut
// every file begun in place, and then end the process as the signal asks; so
// do SIGPIPE and SIGXFSZ, unless they are ignored, when the write they would
// have ended fails instead and is reported. A signal that was ignored when
// the process started stays ignored.
void RemoveTemporariesOnSignals();
// Removes every temporary file of the process now, and cuts every file begun in place.
void RemoveTemporaries();

class Output {
 public:
  // Text may go to a terminal; binary output is refused there.
  enum class Kind { kBinary, kText };
  explicit Output(std::string path, Kind kind = Kind::kBinary);  // "-" is standard output
  ~Output();                          // abandons an output that is not finished
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // What a message calls the output: "standard output" (or error), or its
  // path as given, quoted where it holds control characters.
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Whether Open refused the output as binary on a terminal.
  bool RefusedTerminal() const { return terminal_; }

  // Each false return sets `error` to one clause naming the output and the
  // cause, such as "u.gif: cannot write: No space left on device".
  bool Open(std::string& error);
  // Every byte, waiting where the descriptor is non-blocking and full.
  bool Write(const void* data, size_t size, std::string& error);
  // The whole output under its name: the temporary file renamed over it, or
  // the file written straight or in place closed.
  bool Finish(std::string& error);
  // Stops: a temporary file is removed, a file begun in place is cut; nothing is renamed.
  void Abandon();

 private:
  enum class Way { kDescriptor, kStraight, kReplace, kInPlace };
  bool Fail(const char* what, std::string& error);
  // Whether fd is a terminal that binary output is refused on; `error` is set then.
  bool RefuseTerminal(int fd, std::string& error);
  bool OpenInPlace(const char* why, std::string& error);
  void ForgetFd();
  std::string path_;
  std::string name_;
  std::string target_;  // the name a temporary file is renamed to
  Way way_ = Way::kStraight;
  bool binary_;
  bool terminal_ = false;
  bool unnamed_ = false;  // the new file has no name yet
  int fd_ = -1;
  int slot_ = -1;  // the entry in the list the signal handler clears: a temporary file, or a file begun in place
};

// Whether a path names an open descriptor of the process: "-", or a path
// whose symbolic links lead to an entry of the process's descriptor folder
// (told by the folder's device and inode, not by the path's text); its
// number (INT_MAX for one too large to be open), or -1. Without /proc, only
// /dev/stdout, /dev/stderr, /dev/stdin and /dev/fd/N are known.
int DescriptorNamed(const std::string& path);

// Whether new files can be made in a folder (a file is made there and
// removed). False with `error` set to one clause naming the folder and the cause.
bool CanCreateIn(const std::string& dir, std::string& error);

// A name as a one-line message shows it: as it is, or $'with\nescapes'.
using cli::Quoted;

// Whether two output paths land in the same file: they are the same path, the
// same file is there already, or neither exists and both would be made under
// one name in one directory. "-" is standard output. False when either cannot
// be told, and for a device that keeps nothing (/dev/null), which any number
// of outputs may share.
bool SameFile(const std::string& a, const std::string& b);

// The name in folder `dir` under which output `path` lands, among the names
// `wanted` accepts: an entry of dir that is the same file (or a link to
// where it would be made), or the name it would be made under there; "" when none.
std::string LandsInFolder(const std::string& path, const std::string& dir,
                          const std::function<bool(const std::string&)>& wanted);

}  // namespace mask13::capture
