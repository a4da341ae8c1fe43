// The frame on screen saved as the user asks (F12, Print Screen): an 8-bit
// indexed PNG of the 320 x 200 frame with the program's palette, widened
// from the DAC's 6 bits, and a pHYs chunk giving the pixels' 5:6 shape (a
// fifth taller than wide, as a 4:3 monitor shows mode 13h), so that viewers
// which honour it show the picture as the monitor did. Named after the
// program and the frame, it goes in the working directory and never replaces
// a file: it is written whole under no name or a temporary one, then given
// its name only if that name is free.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/machine.h"

namespace mask13::desktop {

// "litface-00042.png": the frame number in at least five digits.
std::string ScreenshotName(const char* program, int64_t frame);

// The PNG of a frame and its 6-bit DAC. False, with `problem` saying why,
// when libpng fails (out of memory).
bool EncodePng(const uint8_t* screen, const uint8_t* dac, std::vector<uint8_t>& png, std::string& problem);

// Writes `bytes` as the new file `name` in `dir`: "" once it is there whole,
// otherwise why not, and nothing is left behind, under `name` or any other.
// The file is made without a name (O_TMPFILE) and linked to `name`; where
// the file system cannot, under a hidden temporary name that is linked to
// `name` (or renamed there, never over a file) and removed.
enum class TempFile { kUnnamed, kNamed };
std::string WriteNewFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                         TempFile temp = TempFile::kUnnamed);

// Saves each frame asked for in the working directory and says in one line
// where it went, or where it could not go and why.
class ScreenshotSaver final : public FrameSaver {
 public:
  ScreenshotSaver(const char* program, std::function<void(const std::string&)> say)
      : program_(program), say_(std::move(say)) {}
  void Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) override;

 private:
  const char* program_;
  std::function<void(const std::string&)> say_;
};

}  // namespace mask13::desktop
