#include "platform/windowed/screenshot.h"

#include <stdio.h>

#include "platform/host/frame_png.h"

namespace mask13::windowed {

std::string ScreenshotName(const char* program, int64_t frame) {
  char number[24];
  snprintf(number, sizeof number, "%05lld", static_cast<long long>(frame));
  return std::string(program) + "-" + number + ".png";
}

void ScreenshotSaver::Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) {
  const std::string name = ScreenshotName(program_, frame), shown = folder_.Shown(name);
  const std::string number = std::to_string(frame);
  FileId now;
  if (frame == savedFrame_ && folder_.Identify(name, now) && now == saved_) {
    say_(std::string(program_) + ": frame " + number + " is already saved as " + shown);
    return;
  }
  std::vector<uint8_t> png;
  std::string problem;
  if (!png::EncodeFrame(screen, dac, png)) {
    problem = "out of memory";
  } else {
    switch (folder_.WriteNew(name, png, problem)) {
      case Folder::Written::kWritten: break;
      case Folder::Written::kTaken: problem = "a file of that name exists"; break;
      case Folder::Written::kGone: problem = "the folder is gone"; break;
      case Folder::Written::kFailed:
        if (problem.empty()) problem = "the file could not be written";
        break;
    }
  }
  if (!problem.empty()) {
    say_(std::string(program_) + ": cannot save frame " + number + " as " + shown + ": " + problem);
    return;
  }
  if (folder_.Identify(name, saved_)) savedFrame_ = frame;
  say_(std::string(program_) + ": saved frame " + number + " as " + shown);
}

}  // namespace mask13::windowed
