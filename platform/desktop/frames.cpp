#include "platform/desktop/frames.h"

#include <string.h>

namespace mask13::desktop {

void FrameMailbox::Publish(const uint8_t* screen, const uint8_t* dac) {
  std::lock_guard<std::mutex> hold(lock_);
  memcpy(latest_.screen, screen, sizeof latest_.screen);
  memcpy(latest_.dac, dac, sizeof latest_.dac);
  ++number_;
}

bool FrameMailbox::TakeNewer(uint64_t& seen, Picture& out) {
  std::lock_guard<std::mutex> hold(lock_);
  if (number_ == seen) return false;
  out = latest_;
  seen = number_;
  return true;
}

}  // namespace mask13::desktop
