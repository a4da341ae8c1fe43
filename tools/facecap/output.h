// Where facecap's outputs go. A regular file, or a name that does not exist
// yet, is written under a temporary name in its own directory and renamed over
// that name once complete; a symbolic link is followed first, and the name it
// points at is replaced the same way. A device, a FIFO, a pipe, a socket or
// standard output is written straight and never replaced. Whatever fails or
// ends the run before an output is complete, its temporary file goes.
#pragma once
#include <stddef.h>
#include <sys/types.h>

#include <string>

namespace mask13::capture {

// From here on SIGINT, SIGTERM and SIGHUP remove every temporary file and
// then end the process as the signal asks; so do SIGPIPE and SIGXFSZ, unless
// they are ignored, when the write they would have ended fails instead and is
// reported. A signal that was ignored when the process started stays ignored.
void RemoveTemporariesOnSignals();
// Removes every temporary file of the process now.
void RemoveTemporaries();

class Output {
 public:
  explicit Output(std::string path);  // "-" is standard output
  ~Output();                          // abandons an output that is not finished
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // What a message calls the output: its path as given, or "standard output".
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Each false return sets `error` to one clause naming the output and the
  // cause, such as "u.gif: cannot write: No space left on device".
  bool Open(std::string& error);
  bool Write(const void* data, size_t size, std::string& error);
  // The whole output under its name: the temporary file renamed over it, or
  // the file written straight closed.
  bool Finish(std::string& error);
  // Stops: a temporary file is removed; nothing is renamed.
  void Abandon();

 private:
  bool Fail(const char* what, std::string& error);
  std::string path_;
  std::string name_;
  std::string target_;  // the name a temporary file is renamed to; empty when written straight
  int fd_ = -1;
  int slot_ = -1;       // the temporary file's entry in the list the signal handler removes
};

// Whether two output paths land in the same file: the same file is there
// already, or neither exists and both would be made under one name in one
// directory. "-" is standard output. False when either cannot be told.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace mask13::capture
