// The frame on screen saved as the user asks (F12, Print Screen): an 8-bit
// indexed PNG of the 320 x 200 frame with the program's palette, widened
// from the DAC's 6 bits, and a pHYs chunk giving the pixels' 5:6 shape (a
// fifth taller than wide, as a 4:3 monitor shows mode 13h), so that viewers
// which honour it show the picture as the monitor did. Named after the
// program and the frame, it goes in the working directory and never replaces
// a file: it is written whole under no name or a temporary one, then given
// its name only if that name is free (files::WriteNewFile).
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/frame_loop.h"

namespace mask13::desktop {

// "litface-00042.png": the frame number in at least five digits.
std::string ScreenshotName(const char* program, int64_t frame);

// The PNG of a frame and its 6-bit DAC. False, with `problem` saying why,
// when libpng fails (out of memory).
bool EncodePng(const uint8_t* screen, const uint8_t* dac, std::vector<uint8_t>& png, std::string& problem);

// Saves each frame asked for in the working directory and says in one line
// where it went, or where it could not go and why. A frame asked for again
// (the effect paused) is not written twice: the line names the file it is
// in. A working directory removed while the program runs is named as gone.
class ScreenshotSaver final : public FrameSaver {
 public:
  ScreenshotSaver(const char* program, std::function<void(const std::string&)> say);
  void Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) override;

 private:
  std::string Shown(const std::string& name) const;
  bool AlreadySaved(int64_t frame, const std::string& name) const;

  const char* program_;
  std::function<void(const std::string&)> say_;
  std::string startDir_;  // the working directory at the start, for when it is gone
  // The last frame saved and the file it went to, by device and inode.
  int64_t savedFrame_ = -1;
  uint64_t savedDevice_ = 0, savedInode_ = 0;
};

}  // namespace mask13::desktop
