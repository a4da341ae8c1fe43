// The program's window, on the main thread where SDL keeps video and events.
// It is opened hidden before the effect starts, appears when the effect
// switches to mode 13h and disappears at the switch back to text mode.
#pragma once
#include <stdint.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/desktop/frames.h"
#include "platform/desktop/machine.h"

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
  bool MakeTextures();
  void Present();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;      // 320 x 200, sampled nearest
  SDL_Texture* stretched_ = nullptr;  // the frame pre-scaled, sampled smoothly
  int stretchX_ = 0, stretchY_ = 0;
  int maxTexture_ = 4096;
  bool targets_ = false;  // whether the renderer can draw into a texture
  bool shown_ = false;
  bool redraw_ = false;
  uint64_t seen_ = 0;
  Picture picture_ = {};
  std::vector<uint32_t> pixels_;
};

// Wakes Serve from the effect's thread; any number of calls between two
// looks count as one.
void WakeWindow();

}  // namespace mask13::desktop
