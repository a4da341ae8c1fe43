// The windowed programs' frame loop, the same in the SDL window, the X
// screensaver hack and the Win32 window: the loop that steps the program
// frame by frame, and the PC's edge it sees meanwhile: the retrace from the
// host clock, and the window as its display and keyboard.
#pragma once
#include <stdint.h>

#include <string>

#include "engine/driver.h"
#include "platform/windowed/retrace.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/pc.h"

namespace mask13::windowed {

// What the user did since the window was last asked: the keys, as the BIOS
// took them, and the window's close button.
struct Input : pc::KeyInput {
  bool closeRequested = false;
};

// What the frame loop needs of its window; the tests stand in for it.
struct Display {
  virtual ~Display() = default;
  // At each mode switch: mode 13h shows the window, text mode hides it.
  virtual void Show(bool graphics) = 0;
  // After each frame, with the screen holding it whole.
  virtual void Present(const uint8_t* screen, const uint8_t* dac) = 0;
  // At each key test: the keys pressed and the window closed since the last.
  virtual void Poll(Input& input) = 0;
  // While the effect is paused: as Poll, but first waits up to `ns` for
  // something to happen.
  virtual void Wait(Input& input, int64_t ns) = 0;
};

// A host's window: opened hidden before the run, closed at its end.
struct Window : Display {
  virtual void Close() = 0;
  // After Close: why the window went away during the run, other than by being
  // closed, such as the window system's connection lost; "" for none.
  virtual std::string Lost() const { return ""; }
};

// Where the frames that the user asks for go (F12, Print Screen).
struct FrameSaver {
  virtual ~FrameSaver() = default;
  // `frame` counts the run's frames from 0, the one at angles 0.
  virtual void Save(int64_t frame, const uint8_t* screen, const uint8_t* dac) = 0;
};

// The program's run in a window, and the window host's side of the PC it
// runs on: the retrace bit, the keyboard flag and the video mode.
class FrameLoop final : public pc::Devices {
 public:
  FrameLoop(Clock& clock, Display& display, FrameSaver* saver = nullptr)
      : retrace_(clock), display_(display), saver_(saver) {}

  // The whole run on one thread: the start-up, then frames one after another,
  // each paced by its retrace wait and presented as soon as it is drawn, then
  // the shut-down once a key test finds a keystroke, a closed window or an
  // end signal. A frame that comes late takes the next retrace: the frames
  // it missed are lost, never run to catch up. Pause holds the loop after
  // the frame it came in, the frame on screen, until the key that ends the
  // pause; the frames it would have shown are not made up for. A closed
  // window or an end signal ends the run from the pause too.
  void Run(const ProgramDesc& desc);

  void SetVideoMode(uint8_t mode) override;
  uint8_t ReadInputStatus() override { return retrace_.Read(); }
  // A closed window or an end signal counts as a keystroke that is waiting.
  bool KeyWaiting() override;
  void FlushKeyboard() override { input_.keystrokes = 0; }
  // The window was opened before the program started.
  bool HasVga() override { return true; }

  const Input& input() const { return input_; }
  int64_t frames() const { return frames_; }  // run so far

 private:
  bool Ending() const;
  void SaveFrames();

  RetraceSignal retrace_;
  Display& display_;
  FrameSaver* saver_;
  Input input_;
  int64_t frames_ = 0;
};

}  // namespace mask13::windowed
