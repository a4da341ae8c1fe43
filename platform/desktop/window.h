// The program's window, on the main thread where SDL keeps video and events.
// It is opened hidden before the effect starts, appears when the effect
// switches to mode 13h and disappears at the switch back to text mode.
#pragma once
#include <stdint.h>

#include <SDL.h>

#include <string>

#include "platform/desktop/frames.h"
#include "platform/desktop/machine.h"
#include "platform/desktop/scaling.h"

namespace mask13::desktop {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { Close(); }

  // False, with `problem` saying why, where no window can be opened.
  bool Open(const char* title, std::string& problem);
  // Handles the desktop's events and presents each new frame until the
  // effect has finished.
  void Serve(Link& link);
  void Close();

 private:
  void Handle(const SDL_Event& event, Link& link);
  void FollowMode(uint8_t mode);
  void Present();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's surface at the last present
  int surfaceW_ = 0, surfaceH_ = 0;
  SDL_Surface* staging_ = nullptr;  // for displays without 8-bit channels in 32-bit pixels
  Scaler scaler_;
  bool shown_ = false;
  bool redraw_ = false;
  uint64_t seen_ = 0;
  Picture picture_ = {};
};

// Wakes Serve from the effect's thread; any number of calls between two
// looks count as one.
void WakeWindow();

}  // namespace mask13::desktop
