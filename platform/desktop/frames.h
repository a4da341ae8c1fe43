// The hand-over of finished frames from the effect's thread to the window's.
// The effect never waits for the monitor: it leaves each frame here and goes
// on; the window takes whatever is newest when it can next present.
#pragma once
#include <stdint.h>

#include <mutex>

#include "platform/host/host.h"

namespace mask13::desktop {

struct Picture {
  uint8_t screen[kFrameBytes];  // palette indices, as at A000h
  uint8_t dac[kPaletteBytes];    // 6-bit red, green, blue per entry
};

class FrameMailbox {
 public:
  // The effect, once per frame. Holds the lock only for one copy, never
  // across a presentation, and replaces a frame nobody took.
  void Publish(const uint8_t* screen, const uint8_t* dac);
  // The window: copies the newest frame into `out` if it is newer than
  // frame number `seen` (0 before the first) and updates `seen`.
  bool TakeNewer(uint64_t& seen, Picture& out);

 private:
  std::mutex lock_;
  Picture latest_;
  uint64_t number_ = 0;  // frames published so far
};

}  // namespace mask13::desktop
