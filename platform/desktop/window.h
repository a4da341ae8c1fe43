// The program's window: the desktop PC's display and keyboard. It is opened
// hidden before the program starts, appears when the program switches to
// mode 13h and disappears at the switch back to text mode.
#pragma once
#include <stdint.h>

#include <SDL.h>

#include <string>

#include "platform/cli/window_options.h"
#include "platform/desktop/hack.h"
#include "platform/desktop/keys.h"
#include "platform/windowed/frame_loop.h"
#include "platform/scaler/scaler.h"

namespace mask13::desktop {

// How the window first appears.
struct WindowShape : cli::WindowShape {
  // A screensaver's window (or another X window) to draw into, in place of
  // one of the program's own; it is neither shown, moved nor resized, and
  // its keys are the screensaver's.
  HackTarget hack;
};

using windowed::Input;

class Window final : public windowed::Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() override { Close(); }

  // False, with `problem` saying why, where no window can be opened.
  bool Open(const char* title, const WindowShape& shape, std::string& problem);
  // Whether the window drawn into is someone else's.
  bool foreign() const { return foreign_; }
  void Close() override;
  // Why the window went during the run other than by closing: the
  // connection to the X display was lost.
  std::string Lost() const override;

  void Show(bool graphics) override;
  // Scales the frame into the window's surface and sends what changed.
  void Present(const uint8_t* screen, const uint8_t* dac) override;
  // Handles the desktop's events that are waiting; never waits for one.
  void Poll(Input& input) override;
  void Wait(Input& input, int64_t ns) override;

 private:
  bool Adopt(const HackTarget& target, std::string& problem);
  // The window, hidden, at its first size; false where SDL cannot make it.
  bool Create(const char* title, const WindowShape& shape);
  // Whether SDL can draw into the window as it is; false, with `problem`
  // saying why, where it cannot.
  bool Drawable(std::string& problem);
  void Handle(const SDL_Event& event, Input& input);
  void KeepMinimumSize(int w, int h);
  void ToggleFullscreen();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's surface at the last present
  int surfaceW_ = 0, surfaceH_ = 0;
  SDL_Surface* staging_ = nullptr;  // for displays without 8-bit channels in 32-bit pixels
  scaler::Scaler scaler_;
  std::string name_;           // the program's, for what the window says on standard error
  bool toldSharp_ = false;     // that --crt's picture is too short, said once a run
  Keyboard keyboard_;
  bool shown_ = false;
  bool redraw_ = false;  // the window lost what it showed, or was never drawn
  bool foreign_ = false;  // a hack's window, made and owned by someone else
  std::string lostDisplay_;
};

}  // namespace mask13::desktop
