// The frame on screen saved as the user asks (F12, Print Screen), as the
// desktop saves it: "litface-00042.png" in the working folder, the indexed
// PNG of the frame, never over a file. It is written whole under a hidden
// temporary name beside it and then given its name, which fails if a file
// has taken it; the temporary file goes in any case.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/frame_loop.h"

namespace mask13::windows {

// "litface-00042.png": the frame number in at least five digits.
std::string ScreenshotName(const char* program, int64_t frame);

// Writes `bytes` as the new file `path`: "" once it is there whole,
// otherwise why not, with nothing left behind.
std::string WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes);

class ScreenshotSaver final : public desktop::FrameSaver {
 public:
  // `say` gets one line for each frame: where it went, or why it did not.
  ScreenshotSaver(const char* program, std::function<void(const std::string&)> say)
      : program_(program), say_(std::move(say)) {}
  void Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) override;

 private:
  const char* program_;
  std::function<void(const std::string&)> say_;
};

}  // namespace mask13::windows
