// The frame on screen saved as the user asks (F12, Print Screen): the
// indexed PNG of the frame with its pixels' shape (png::EncodeFrame), named
// after the program and the frame, in the working folder. It never replaces
// a file: it is written whole under no name or a temporary one, then given
// its name only if that name is free; how is the operating system's, behind
// Folder. The lines that tell of it are the same on every host.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windowed/frame_loop.h"

namespace mask13::windowed {

// "litface-00042.png": the frame number in at least five digits.
std::string ScreenshotName(const char* program, int64_t frame);

// A file as its file system knows it, whatever name it has: its volume and
// its number there.
struct FileId {
  uint64_t volume = 0, file = 0;
  bool operator==(const FileId&) const = default;
};

// The working folder as the operating system has it.
struct Folder {
  enum class Written {
    kWritten,  // the file is there whole under its name
    kTaken,    // a file of that name is there, whatever kind; it was kept
    kGone,     // the folder was removed while the program ran
    kFailed,   // for the reason given
  };
  virtual ~Folder() = default;
  // How a line names the file `name` there: by its full path where it can,
  // since a program started from a menu or by a double click has a working
  // folder the user did not choose.
  virtual std::string Shown(const std::string& name) = 0;
  // Writes `bytes` as the new file `name`; on any outcome but kWritten,
  // nothing is left behind, and on kFailed `problem` says why.
  virtual Written WriteNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& problem) = 0;
  // The file that `name` names now, without following a link; false where
  // there is none.
  virtual bool Identify(const std::string& name, FileId& id) = 0;
};

// Saves each frame asked for in `folder` and says in one line where it went,
// or where it could not go and why. A frame asked for again (the effect
// paused) is not written twice while its file is still the one saved: the
// line names the file it is in.
class ScreenshotSaver final : public FrameSaver {
 public:
  ScreenshotSaver(const char* program, Folder& folder, std::function<void(const std::string&)> say)
      : program_(program), folder_(folder), say_(std::move(say)) {}
  void Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) override;

 private:
  const char* program_;
  Folder& folder_;
  std::function<void(const std::string&)> say_;
  int64_t savedFrame_ = -1;  // the last frame saved, and the file it went to
  FileId saved_;
};

}  // namespace mask13::windowed
