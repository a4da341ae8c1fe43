#include "platform/windowed/frame_loop.h"

#include "engine/platform.h"
#include "platform/signals/signals.h"

namespace mask13::windowed {

namespace {
constexpr int64_t kPausedWaitNs = 50'000'000;  // how often a paused run looks at the end signals
}  // namespace

void FrameLoop::Run(const ProgramDesc& desc) {
  frames_ = 0;
  if (!StartProgram(desc)) return;
  // The key test comes after the frame is presented, so at least one whole
  // frame is shown.
  for (;;) {
    RunFrame(desc);
    ++frames_;
    display_.Present(pc::Screen(), pc::Dac());
    if (KeyWaiting()) break;
    while (input_.paused && !Ending()) {
      display_.Wait(input_, kPausedWaitNs);
      SaveFrames();
      display_.Present(pc::Screen(), pc::Dac());  // a window that was resized or uncovered
    }
    if (Ending()) break;
  }
  EndProgram(desc);
}

void FrameLoop::SetVideoMode(uint8_t mode) {
  display_.Show(mode == kMode13h);
  // The switch to mode 13h shows the cleared screen until the first frame.
  if (mode == kMode13h) display_.Present(pc::Screen(), pc::Dac());
}

bool FrameLoop::KeyWaiting() {
  display_.Poll(input_);
  SaveFrames();
  return Ending();
}

bool FrameLoop::Ending() const {
  return input_.keystrokes > 0 || input_.closeRequested || signals::EndSignalled();
}

void FrameLoop::SaveFrames() {
  // However often the key was pressed, the frame on screen is saved once.
  if (input_.screenshots > 0 && saver_ && frames_ > 0) saver_->Save(frames_ - 1, pc::Screen(), pc::Dac());
  input_.screenshots = 0;
}

}  // namespace mask13::windowed
