#include "platform/desktop/window.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>

#include "engine/platform.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/picture.h"

namespace mask13::desktop {
namespace {

std::atomic<uint32_t> wakeEvent{0};  // SDL's number for our wake-up event; 0 while no window is open
std::atomic<bool> wakePending{false};

// SDL's stand-ins for a display: they draw where nobody looks.
bool ShowsNothing(const std::string& videoDriver) {
  return videoDriver == "offscreen" || videoDriver == "dummy" || videoDriver == "evdev";
}

}  // namespace

void WakeWindow() {
  const uint32_t type = wakeEvent;
  if (!type || wakePending.exchange(true)) return;
  SDL_Event event = {};
  event.type = type;
  SDL_PushEvent(&event);
}

bool Window::Open(const char* title, std::string& problem) {
  // The program handles SIGINT and SIGTERM itself, as keystrokes.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A fullscreen effect keeps running when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!getenv("SDL_VIDEODRIVER")) {
    // Only drivers that show a window; and libwayland complains on standard
    // error when it finds no compositor, so it is asked only where one is announced.
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string name = SDL_GetVideoDriver(i);
      if (ShowsNothing(name) || (name == "wayland" && !getenv("WAYLAND_DISPLAY"))) continue;
      drivers += (drivers.empty() ? "" : ",") + name;
    }
    if (drivers.empty()) {
      problem = "no display found (SDL has no video driver that shows a window)";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    problem = std::string("no display found (SDL: ") + SDL_GetError() + ")";
    return false;
  }
  // Asked for by name in SDL_VIDEODRIVER, they still show nothing.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (ShowsNothing(driver)) {
    problem = "no display found (SDL offers only its " + driver + " video driver)";
    Close();
    return false;
  }
  SDL_Rect usable = {0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int k = InitialScale(usable.w, usable.h);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kAspectWidth * k,
                             kAspectHeight * k,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    problem = std::string("SDL: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
  // Presenting in step with the monitor keeps the picture whole; the effect's
  // own pace comes from the retrace clock on its thread, never from here.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) {
    problem = std::string("no renderer, not even SDL's software one: ") + SDL_GetError();
    Close();
    return false;
  }
  targets_ = info.flags & SDL_RENDERER_TARGETTEXTURE;
  if (info.max_texture_width > 0 && info.max_texture_height > 0)
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  if (!MakeTextures()) {
    problem = std::string("no texture for the picture: ") + SDL_GetError();
    Close();
    return false;
  }
  pixels_.resize(kFrameWidth * kFrameHeight);
  SDL_StopTextInput();
  const uint32_t type = SDL_RegisterEvents(1);
  wakeEvent = type == uint32_t(-1) ? 0 : type;  // without one, Serve still looks every 100 ms
  wakePending = false;
  return true;
}

bool Window::MakeTextures() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (stretched_) SDL_DestroyTexture(stretched_);
  stretched_ = nullptr;
  stretchX_ = stretchY_ = 0;
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                             kFrameHeight);
  if (!frame_) return false;
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  return true;
}

void Window::Close() {
  wakeEvent = 0;
  if (stretched_) SDL_DestroyTexture(stretched_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  stretched_ = frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

void Window::Serve(Link& link) {
  while (!link.finished) {
    SDL_Event event;
    // The effect wakes this wait with every frame; the time-out only bounds
    // how late a finished effect is noticed if a wake-up were lost.
    if (SDL_WaitEventTimeout(&event, 100)) {
      Handle(event, link);
      while (SDL_PollEvent(&event)) Handle(event, link);
    }
    FollowMode(link.mode);
    if (shown_ && (link.frames.TakeNewer(seen_, picture_) || redraw_)) Present();
  }
  FollowMode(link.mode);
}

void Window::Handle(const SDL_Event& event, Link& link) {
  if (event.type == wakeEvent) {
    wakePending = false;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      switch (ClassifyKeyDown(event.key.keysym.scancode, event.key.keysym.mod, event.key.repeat)) {
        case KeyPress::kKeystroke: ++link.keystrokes; break;
        case KeyPress::kToggleFullscreen: {
          const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
          redraw_ = true;
          break;
        }
        case KeyPress::kIgnored: break;
      }
      break;
    case SDL_QUIT:
      link.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) link.closeRequested = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
        redraw_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      MakeTextures();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
  }
}

void Window::FollowMode(uint8_t mode) {
  const bool graphics = mode == kMode13h;
  if (graphics == shown_) return;
  shown_ = graphics;
  if (graphics) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    redraw_ = true;  // the mode switch shows a black screen until the first frame
  } else {
    SDL_HideWindow(window_);
  }
}

void Window::Present() {
  redraw_ = false;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const Layout layout = Fit(outW, outH, maxTexture_);
  ToXrgb(picture_.screen, picture_.dac, pixels_.data());
  SDL_UpdateTexture(frame_, nullptr, pixels_.data(), kFrameWidth * 4);

  SDL_Texture* shown = frame_;
  if (targets_) {
    if (layout.stretchX != stretchX_ || layout.stretchY != stretchY_) {
      if (stretched_) SDL_DestroyTexture(stretched_);
      stretched_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                     kFrameWidth * layout.stretchX, kFrameHeight * layout.stretchY);
      if (stretched_) SDL_SetTextureScaleMode(stretched_, SDL_ScaleModeLinear);
      stretchX_ = layout.stretchX;
      stretchY_ = layout.stretchY;
    }
    if (stretched_ && SDL_SetRenderTarget(renderer_, stretched_) == 0) {
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = stretched_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dest = {layout.picture.x, layout.picture.y, layout.picture.w, layout.picture.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace mask13::desktop
