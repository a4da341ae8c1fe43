#include "platform/desktop/window.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/platform.h"
#include "platform/cli/quoted.h"
#include "platform/desktop/keys.h"
#include "platform/files/files.h"
#include "platform/scaler/scaler.h"

namespace mask13::desktop {
namespace {

using scaler::kAspectHeight;
using scaler::kAspectWidth;

// SDL's stand-ins for a display: they draw where nobody looks.
bool ShowsNothing(const std::string& videoDriver) {
  return videoDriver == "offscreen" || videoDriver == "dummy" || videoDriver == "evdev";
}

std::string Variable(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// Whether a Wayland compositor could be serving display `name`: its socket
// exists. Otherwise `problem` says what is missing.
bool WaylandServed(const std::string& name, std::string& problem) {
  std::string path = name;
  if (name[0] != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
      problem = "XDG_RUNTIME_DIR is not set";
      return false;
    }
    path = runtime + "/" + name;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    problem = "no compositor's socket at " + cli::Quoted(path);
    return false;
  }
  return true;
}

// The displays that were named and why none opened, in one line.
std::string Unopened(const std::string& x11, const std::string& wayland, const std::string& waylandProblem) {
  if (x11.empty() && wayland.empty()) return "no display named (DISPLAY and WAYLAND_DISPLAY are unset)";
  std::string line;
  if (!x11.empty()) line = "the X display " + cli::Quoted(x11) + " cannot be opened";
  if (!wayland.empty()) {
    line += std::string(line.empty() ? "" : "; ") + "the Wayland display " + cli::Quoted(wayland) + " cannot be opened";
    if (!waylandProblem.empty()) line += " (" + waylandProblem + ")";
  }
  return line;
}

// SDL's video started on a driver that shows a window: the one named in
// SDL_VIDEODRIVER, or else the first that serves a display that is named.
bool StartVideo(std::string& problem) {
  const char* chosen = getenv("SDL_VIDEODRIVER");
  if (chosen) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    problem = "SDL_VIDEODRIVER=" + cli::Quoted(chosen) + ": " + SDL_GetError();
    return false;
  }
  const std::string x11 = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
  std::string waylandProblem;
  // Only drivers that show a window, and only for a display that is named.
  // libwayland writes its own line on standard error when it finds no
  // compositor, so Wayland is asked only where a compositor's socket is.
  const bool waylandServed = !wayland.empty() && WaylandServed(wayland, waylandProblem);
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (ShowsNothing(name) || (name == "wayland" && !waylandServed) || (name == "x11" && x11.empty())) continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (!drivers.empty() && SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  problem = Unopened(x11, wayland, waylandProblem);
  return false;
}

}  // namespace

bool Window::Open(const char* title, const WindowShape& shape, std::string& problem) {
  // The program handles SIGINT, SIGTERM and SIGHUP itself, as keystrokes.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  NoteLostXConnections(title);
  scaler_ = scaler::Scaler(shape.crt ? scaler::Look::kScanLines : scaler::Look::kSharp);
  name_ = title;
  toldSharp_ = false;
  if (shape.hack.given()) return Adopt(shape.hack, problem);
  // A fullscreen effect keeps running when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!StartVideo(problem)) return false;
  // Asked for by name in SDL_VIDEODRIVER, they still show nothing.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (ShowsNothing(driver)) {
    problem = "SDL's " + driver + " video driver shows no window";
    Close();
    return false;
  }
  // X11 takes the window's pixels straight from shared memory. Left to
  // itself, SDL would put them in a texture and draw that with OpenGL as soon
  // as any OpenGL is installed, which without a GPU costs many times the
  // scaling. Other video drivers keep SDL's choice, as does a user who sets
  // SDL_FRAMEBUFFER_ACCELERATION.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!Create(title, shape)) {
    problem = std::string("SDL: ") + SDL_GetError();
  } else if (Drawable(problem)) {
    return true;
  }
  Close();
  return false;
}

bool Window::Drawable(std::string& problem) {
  // SDL makes the window's surface at the first present and at each new
  // size; where it cannot, or makes one of colour-map indices, the window
  // would show nothing, or the colour map's colours, silently: so on a
  // display of 8 bits a pixel, or of 10-bit channels.
  WatchXConnection(window_);
  // SDL counts a surface's bytes in an int: 2 GiB at 32 bits a pixel is some
  // 23170 x 23170 pixels. Beyond that it would ask for a wrapped size, so it
  // is not asked at all.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (int64_t(w) * h * 4 > INT32_MAX) {
    problem = "the window's " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels are 2 GiB or more, more than SDL draws into";
    return false;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  const std::string drawable = "; a display of 15, 16, 24 or 32 bits it can";
  if (!surface) {
    const std::string why = SDL_GetError();
    if (why.find("pixel format") != std::string::npos)
      problem = "SDL cannot draw into a window of this display's depth (" + why + ")" + drawable;
    else
      problem = "SDL: " + why;
    return false;
  }
  if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
    problem = "SDL cannot draw into a window of " + std::to_string(surface->format->BitsPerPixel) +
              "-bit colour-map indices" + drawable;
    return false;
  }
  return true;
}

bool Window::Create(const char* title, const WindowShape& shape) {
  SDL_Rect usable = {0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int k = scaler::InitialScale(usable.w, usable.h);
  const int w = shape.width ? shape.width : kAspectWidth * k, h = shape.height ? shape.height : kAspectHeight * k;
  // Fullscreen from the start: the window keeps its size for when it leaves it.
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (shape.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
  if (shape.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
  return true;
}

bool Window::Adopt(const HackTarget& target, std::string& problem) {
  // A window id is an X window's, whatever else the desktop offers.
  const std::string x11 = Variable("DISPLAY");
  if (x11.empty()) {
    problem = Variable("WAYLAND_DISPLAY").empty()
                  ? Unopened("", "", "")
                  : "no X display named (DISPLAY is unset), and a hack draws into an X window";
    return false;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    problem = Unopened(x11, "", "");
    return false;
  }
  uint32_t xid = 0;
  if (!FindHackWindow(target, xid, problem)) {
    Close();
    return false;
  }
  // Shared memory to the X server, as for a window of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(xid)));
  if (!window_) {
    problem = std::string("SDL: ") + SDL_GetError();
    Close();
    return false;
  }
  foreign_ = true;
  WatchHackWindow(window_, xid);
  SDL_StopTextInput();
  if (Drawable(problem)) return true;
  Close();
  return false;
}

std::string Window::Lost() const {
  return lostDisplay_.empty() ? "" : "the connection to the X display " + lostDisplay_ + " was lost";
}

void Window::Close() {
  if (staging_) SDL_FreeSurface(staging_);
  // Without its X server, SDL would wait for ever for the window to be
  // unmapped as it destroys it; the window and the connection go with the
  // process.
  const bool server = lostDisplay_.empty();
  if (window_ && server) SDL_DestroyWindow(window_);  // a window of someone else's stays
  if (foreign_ && server) UnwatchHackWindow();
  foreign_ = false;
  staging_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
  shown_ = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) && server) SDL_Quit();
}

void Window::Poll(Input& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, input);
  // A hack's window that is gone ends the run as the close button does, and
  // so does a display that is lost.
  if (foreign_ && HackWindowGone()) input.closeRequested = true;
  if (XConnectionLost(lostDisplay_)) input.closeRequested = true;
}

void Window::Wait(Input& input, int64_t ns) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, int(ns / 1'000'000))) Handle(event, input);
  Poll(input);
}

void Window::Handle(const SDL_Event& event, Input& input) {
  if (foreign_) {
    // The keys and the mouse are the screensaver's; only the window counts.
    if (HackWindowDestroyed(event)) input.closeRequested = true;
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_EXPOSED))
      redraw_ = true;
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      if (keyboard_.Down(event.key.keysym.scancode, event.key.keysym.mod, event.key.repeat, input) ==
          KeyPress::kToggleFullscreen)
        ToggleFullscreen();
      break;
    case SDL_KEYUP:
      keyboard_.Up(event.key.keysym.scancode, event.key.keysym.mod, input);
      break;
    case SDL_QUIT:
      input.closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closeRequested = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
        redraw_ = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize(event.window.data1, event.window.data2);
      break;
  }
}

void Window::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

void Window::KeepMinimumSize(int w, int h) {
  // The minimum size is only a hint to the window manager; where none takes
  // it, or something else sets the size, the window grows back to it.
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
  if (w < kAspectWidth || h < kAspectHeight)
    SDL_SetWindowSize(window_, std::max(w, kAspectWidth), std::max(h, kAspectHeight));
}

void Window::Show(bool graphics) {
  if (graphics == shown_ || !lostDisplay_.empty()) return;
  shown_ = graphics;
  if (foreign_) {
    redraw_ = true;  // the first frame fills it, bars and all
    return;
  }
  if (graphics) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    redraw_ = true;
  } else {
    SDL_HideWindow(window_);
  }
}

void Window::Present(const uint8_t* screen, const uint8_t* dac) {
  if (!shown_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
  if ((foreign_ && HackWindowGone()) || !lostDisplay_.empty()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // A new surface (the window was resized) holds nothing yet; an exposed
  // window may have lost what was shown. Then the bars are drawn and the
  // whole window is sent; otherwise only what changed.
  bool whole = redraw_ || surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_;
  redraw_ = false;
  surface_ = surface;
  surfaceW_ = surface->w;
  surfaceH_ = surface->h;
  // The scaler writes 32-bit pixels of 8-bit channels; a display of another
  // depth gets them through a staging surface that SDL converts.
  const SDL_PixelFormat* f = surface->format;
  const bool direct = f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
  SDL_Surface* target = surface;
  if (!direct) {
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!staging_) return;
      whole = true;
    }
    target = staging_;
  }
  uint32_t colour[kPaletteEntries];
  for (int i = 0; i < kPaletteEntries; ++i)
    colour[i] = SDL_MapRGB(target->format, Widen6(dac[3 * i]), Widen6(dac[3 * i + 1]), Widen6(dac[3 * i + 2]));
  const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const scaler::Rect drawn = scaler_.Draw(screen, colour, black,
                                  {static_cast<uint32_t*>(target->pixels), target->pitch, target->w, target->h},
                                  whole);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (scaler_.sharpInstead() && !toldSharp_) {
    toldSharp_ = true;
    files::WriteAll(2, name_ + ": " + cli::CrtTooShort(scaler_.picture().h) + "\n");
  }
  if (drawn.w == 0 || drawn.h == 0) return;  // the same picture as before
  const SDL_Rect area = {drawn.x, drawn.y, drawn.w, drawn.h};
  SDL_Rect at = area;
  if (!direct) SDL_BlitSurface(staging_, &area, surface, &at);
  SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

}  // namespace mask13::desktop
