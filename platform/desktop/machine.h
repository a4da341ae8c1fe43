// The desktop's PC: the retrace from the host clock, the screen handed to the
// window once per frame, and the keyboard buffer filled by the window.
#pragma once
#include <stdint.h>

#include <atomic>
#include <functional>

#include "engine/platform.h"
#include "platform/desktop/frames.h"
#include "platform/desktop/retrace.h"
#include "platform/host/host.h"

namespace mask13::desktop {

// What the window's thread and the effect's thread share.
struct Link {
  FrameMailbox frames;
  std::atomic<int> keystrokes{0};          // waiting in the keyboard buffer
  std::atomic<bool> closeRequested{false};  // the window was closed
  std::atomic<uint8_t> mode{kMode03h};     // the video mode the effect last set
  std::atomic<bool> finished{false};       // the effect has terminated
};

class Machine final : public host::Backend {
 public:
  // `wake` tells the window's thread that there is something new to look at.
  Machine(Clock& clock, Link& link, std::function<void()> wake)
      : retrace_(clock), link_(link), wake_(std::move(wake)) {}

  void SetVideoMode(uint8_t mode) override;
  uint8_t ReadInputStatus() override { return retrace_.Read(); }
  // Each key test follows a ShowFrame with nothing drawn since, so the
  // screen then holds a complete frame: that is the one handed over.
  bool KeyWaiting() override;
  void FlushKeyboard() override { link_.keystrokes = 0; }
  // The window was opened before the effect started.
  bool HasVga() override { return true; }

 private:
  RetraceSignal retrace_;
  Link& link_;
  std::function<void()> wake_;
};

}  // namespace mask13::desktop
