// The program's window on Windows: the windowed PC's display and keyboard,
// through GDI. Each window holds a 32-bit DIB of its client area, into which
// the sharp scaler draws the frame; only the area that changed is copied to
// the screen. A window opened for the program appears at the switch to
// mode 13h and goes at the switch back to text mode, as on the desktop.
// The screensaver has one borderless window over each monitor, or a child
// of the preview window that Windows gives it.
#pragma once
#include <stdint.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cli/window_options.h"
#include "platform/windowed/frame_loop.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/scaler/scaler.h"

namespace mask13::windows {

class Window final : public windowed::Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() override { Close(); }

  // The program's window, resizable, at least 320 x 240 inside. False, with
  // `problem` saying why, where none can be made.
  bool Open(const char* title, const cli::WindowShape& shape, std::string& problem);
  // The screensaver: a window over each monitor, above every other, without
  // the pointer; a key, a click or a move of the mouse ends the effect.
  bool OpenSaver(const char* title, std::string& problem);
  // The screensaver's preview, filling `parent`; it ends when `parent` goes.
  bool OpenPreview(const char* title, HWND parent, std::string& problem);
  void Close() override;

  void Show(bool graphics) override;
  void Present(const uint8_t* screen, const uint8_t* dac) override;
  // Handles the messages that are waiting; never waits for one.
  void Poll(windowed::Input& input) override;
  void Wait(windowed::Input& input, int64_t ns) override;

 private:
  enum class Kind { kProgram, kSaver, kPreview };

  // One window that shows the frame, with the DIB it is drawn from.
  struct Pane {
    HWND hwnd = nullptr;
    HDC dc = nullptr;  // a memory DC holding the DIB
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    bool whole = true;  // draw the bars too: the DIB is new, or the window lost what it showed
    scaler::Scaler scaler;
  };

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT Handle(Pane& pane, UINT message, WPARAM wp, LPARAM lp);
  bool MakePane(const char* title, DWORD style, DWORD exStyle, RECT at, HWND parent, std::string& problem);
  bool Resize(Pane& pane, int w, int h);
  void FreeDib(Pane& pane);
  void ToggleFullscreen();
  windowed::Input& Pending() { return pending_ ? *pending_ : early_; }
  void Key(bool down, WPARAM wp, LPARAM lp, windowed::Input& input);

  Kind kind_ = Kind::kProgram;
  std::vector<std::unique_ptr<Pane>> panes_;
  HWND parent_ = nullptr;   // the preview's
  POINT pointer_ = {0, 0};  // where the screensaver found the pointer
  bool fullscreen_ = false, startFullscreen_ = false;
  WINDOWPLACEMENT placement_ = {};  // the window's place before fullscreen
  bool shown_ = false;
  scaler::Look look_ = scaler::Look::kSharp;  // each pane's scaler's
  std::string name_;                          // the program's, for what the window says on standard error
  bool toldSharp_ = false;                    // that --crt's picture is too short, said once a run
  pc::BiosKeyboard keyboard_;
  windowed::Input* pending_ = nullptr;  // the input of the Poll under way
  windowed::Input early_;               // what came outside a Poll, for the next one
};

}  // namespace mask13::windows
