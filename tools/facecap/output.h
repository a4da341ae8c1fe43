// Where facecap's outputs go, decided when each is opened, before the first
// frame:
//  - "-", /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the
//    open descriptor itself, written at its position and in its mode (a file
//    opened for appending is appended to); never closed, replaced or cut.
//  - A device, a FIFO or a socket is written straight, never replaced.
//  - A regular file, or a name that does not exist yet, is written under a
//    temporary name in its own folder and renamed over that name once
//    complete; a symbolic link is followed first, and the name it points at
//    is replaced the same way.
//  - A regular file that has other names (hard links), belongs to another
//    user, or sits in a folder that takes no new files is written in place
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
  explicit Output(std::string path);  // "-" is standard output
  ~Output();                          // abandons an output that is not finished
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // What a message calls the output: "standard output" (or error), or its
  // path as given, quoted where it holds control characters.
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return fd_ >= 0; }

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
  bool OpenInPlace(const char* why, std::string& error);
  void ForgetFd();
  std::string path_;
  std::string name_;
  std::string target_;  // the name a temporary file is renamed to
  Way way_ = Way::kStraight;
  int fd_ = -1;
  int slot_ = -1;  // the entry in the list the signal handler clears: a temporary file, or a file begun in place
};

// Whether a path names an open descriptor of the process ("-", /dev/stdout,
// /dev/stderr, /dev/stdin, /dev/fd/N, /proc/self/fd/N): its number, or -1.
int DescriptorNamed(const std::string& path);

// Whether an output of binary data would go to a terminal: a path naming a
// descriptor that is one. Such an output is refused, as compressors refuse it.
bool IsTerminal(const std::string& path);

// Whether new files can be made in a folder (a file is made there and
// removed). False with `error` set to one clause naming the folder and the cause.
bool CanCreateIn(const std::string& dir, std::string& error);

// A name as a one-line message shows it: as it is, or $'with\nescapes'.
using cli::Quoted;

// Whether two output paths land in the same file: the same file is there
// already, or neither exists and both would be made under one name in one
// directory. "-" is standard output. False when either cannot be told.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace mask13::capture
