#include "platform/windows/window.h"

#include <windowsx.h>

#include <algorithm>

#include "engine/frame.h"
#include "platform/windows/console.h"
#include "platform/windows/text.h"

namespace mask13::windows {
namespace {

constexpr wchar_t kClassName[] = L"mask13";
constexpr int kPointerSlack = 4;  // pixels the pointer may drift before the screensaver takes it as a move

// The window's pixels are the display's: without this, Windows would draw a
// small window and stretch it, blurred, on a display set above 100 %.
void BeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto set = user ? reinterpret_cast<SetContext>(
                              reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))
                        : nullptr;
  if (!set || !set(reinterpret_cast<HANDLE>(-4)))  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    SetProcessDPIAware();
}

bool RegisterClassOnce(std::string& problem) {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;  // replaced by the window's own once it is made
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) {
    problem = "cannot register the window class: " + SystemMessage(GetLastError());
    return false;
  }
  registered = true;
  return true;
}

// The outer size of a window of `style` whose inside is w x h.
SIZE Outer(int w, int h, DWORD style) {
  RECT r = {0, 0, w, h};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

constexpr DWORD kProgramStyle = WS_OVERLAPPEDWINDOW;

}  // namespace

bool Window::MakePane(const char* title, DWORD style, DWORD exStyle, RECT at, HWND parent, std::string& problem) {
  auto pane = std::make_unique<Pane>();
  pane->scaler = scaler::Scaler(look_);
  const HWND hwnd = CreateWindowExW(exStyle, kClassName, Utf16(title).c_str(), style, at.left, at.top,
                                    at.right - at.left, at.bottom - at.top, parent, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    problem = "cannot make a window: " + SystemMessage(GetLastError());
    return false;
  }
  pane->hwnd = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure));
  panes_.push_back(std::move(pane));
  return true;
}

bool Window::Open(const char* title, const cli::WindowShape& shape, std::string& problem) {
  BeDpiAware();
  if (!RegisterClassOnce(problem)) return false;
  kind_ = Kind::kProgram;
  look_ = shape.crt ? scaler::Look::kScanLines : scaler::Look::kSharp;
  name_ = title;
  toldSharp_ = false;
  RECT work = {0, 0, 640, 480};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int k = scaler::InitialScale(work.right - work.left, work.bottom - work.top);
  const int w = shape.width ? shape.width : scaler::kAspectWidth * k;
  const int h = shape.height ? shape.height : scaler::kAspectHeight * k;
  const SIZE outer = Outer(w, h, kProgramStyle);
  // Centred in the work area, its title bar on the screen.
  const int x = std::max<int>(work.left, work.left + (work.right - work.left - outer.cx) / 2);
  const int y = std::max<int>(work.top, work.top + (work.bottom - work.top - outer.cy) / 2);
  if (!MakePane(title, kProgramStyle, 0, {x, y, x + outer.cx, y + outer.cy}, nullptr, problem)) return false;
  startFullscreen_ = shape.fullscreen;
  return true;
}

bool Window::OpenSaver(const char* title, std::string& problem) {
  BeDpiAware();
  if (!RegisterClassOnce(problem)) return false;
  kind_ = Kind::kSaver;
  std::vector<RECT> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT r, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty())
    monitors.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  for (const RECT& m : monitors)
    if (!MakePane(title, WS_POPUP, WS_EX_TOPMOST, m, nullptr, problem)) {
      Close();
      return false;
    }
  GetCursorPos(&pointer_);
  return true;
}

bool Window::OpenPreview(const char* title, HWND parent, std::string& problem) {
  BeDpiAware();
  if (!RegisterClassOnce(problem)) return false;
  kind_ = Kind::kPreview;
  parent_ = parent;
  RECT r;
  if (!GetClientRect(parent, &r)) {
    problem = "cannot read the preview window's size: " + SystemMessage(GetLastError());
    return false;
  }
  return MakePane(title, WS_CHILD, 0, r, parent, problem);
}

void Window::FreeDib(Pane& pane) {
  if (pane.dc) {
    SelectObject(pane.dc, pane.previous);
    DeleteDC(pane.dc);
  }
  if (pane.dib) DeleteObject(pane.dib);
  pane.dc = nullptr;
  pane.dib = nullptr;
  pane.pixels = nullptr;
  pane.w = pane.h = 0;
}

void Window::Close() {
  for (auto& pane : panes_) {
    FreeDib(*pane);
    // A preview's window goes with its parent; then there is none to destroy.
    if (IsWindow(pane->hwnd)) DestroyWindow(pane->hwnd);
  }
  panes_.clear();
  shown_ = false;
}

bool Window::Resize(Pane& pane, int w, int h) {
  FreeDib(pane);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down, as the scaler writes
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  pane.dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  pane.dc = pane.dib ? CreateCompatibleDC(nullptr) : nullptr;
  if (!pane.dc) {
    FreeDib(pane);
    return false;
  }
  pane.previous = SelectObject(pane.dc, pane.dib);
  pane.pixels = static_cast<uint32_t*>(bits);
  pane.w = w;
  pane.h = h;
  pane.whole = true;
  return true;
}

void Window::Show(bool graphics) {
  if (graphics == shown_) return;
  shown_ = graphics;
  for (auto& pane : panes_) {
    if (!graphics) {
      ShowWindow(pane->hwnd, SW_HIDE);
      continue;
    }
    pane->whole = true;
    if (kind_ == Kind::kProgram && startFullscreen_ && !fullscreen_) ToggleFullscreen();
    ShowWindow(pane->hwnd, kind_ == Kind::kPreview ? SW_SHOWNA : SW_SHOW);
    if (kind_ != Kind::kPreview) SetForegroundWindow(pane->hwnd);
  }
}

void Window::Present(const uint8_t* screen, const uint8_t* dac) {
  if (!shown_) return;
  // A 32-bit BI_RGB DIB keeps blue in the low byte: 0x00RRGGBB.
  uint32_t colour[kPaletteEntries];
  for (int i = 0; i < kPaletteEntries; ++i)
    colour[i] = uint32_t(Widen6(dac[3 * i])) << 16 | uint32_t(Widen6(dac[3 * i + 1])) << 8 | Widen6(dac[3 * i + 2]);
  for (auto& p : panes_) {
    Pane& pane = *p;
    RECT r;
    if (!GetClientRect(pane.hwnd, &r) || IsIconic(pane.hwnd)) continue;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) continue;
    if ((w != pane.w || h != pane.h) && !Resize(pane, w, h)) continue;
    GdiFlush();  // GDI is done with the DIB before the scaler writes it
    const scaler::Rect drawn =
        pane.scaler.Draw(screen, colour, 0, {pane.pixels, pane.w * 4, pane.w, pane.h}, pane.whole);
    pane.whole = false;
    if (pane.scaler.sharpInstead() && !toldSharp_) {
      toldSharp_ = true;
      Write(Stream::kErr, name_ + ": " + cli::CrtTooShort(pane.scaler.picture().h) + "\n");
    }
    if (drawn.w == 0 || drawn.h == 0) continue;  // the same picture as before
    const HDC dc = GetDC(pane.hwnd);
    BitBlt(dc, drawn.x, drawn.y, drawn.w, drawn.h, pane.dc, drawn.x, drawn.y, SRCCOPY);
    ReleaseDC(pane.hwnd, dc);
  }
}

void Window::Poll(windowed::Input& input) {
  // What came outside a Poll (while a window was being made, shown or moved).
  input.keystrokes += early_.keystrokes;
  input.screenshots += early_.screenshots;
  input.paused = input.paused || early_.paused;
  input.closeRequested = input.closeRequested || early_.closeRequested;
  early_ = {};
  pending_ = &input;
  MSG msg;
  // No TranslateMessage: the effect reads keys, not characters.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) input.closeRequested = true;
    DispatchMessageW(&msg);
  }
  if (kind_ == Kind::kPreview && !IsWindow(parent_)) input.closeRequested = true;
  pending_ = nullptr;
}

void Window::Wait(windowed::Input& input, int64_t ns) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(ns / 1'000'000), QS_ALLINPUT);
  Poll(input);
}

void Window::ToggleFullscreen() {
  // Fullscreen is a borderless window over the whole monitor, which Windows
  // shows as directly as a display mode of its own.
  const HWND hwnd = panes_[0]->hwnd;
  if (!fullscreen_) {
    placement_.length = sizeof placement_;
    GetWindowPlacement(hwnd, &placement_);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    SetWindowPos(hwnd, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                 mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    SetWindowLongPtrW(hwnd, GWL_STYLE, (GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_POPUP) | kProgramStyle);
    SetWindowPlacement(hwnd, &placement_);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  fullscreen_ = !fullscreen_;
  panes_[0]->whole = true;
}

void Window::Key(bool down, WPARAM wp, LPARAM lp, windowed::Input& input) {
  // The key message carries the keyboard's own scan code (bits 16 to 23) and
  // its E0 prefix (bit 24), which the BIOS keyboard is keyed by. Windows
  // marks Num Lock as the prefixed one of the two keys of make code 45h and
  // Pause as the plain one, the other way round from the keyboard.
  pc::ScanCode key = {uint8_t(lp >> 16), bool(lp & (1 << 24))};
  if (key.code == 0x45) key.extended = !key.extended;
  uint8_t modifiers = 0;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= pc::kShift;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= pc::kCtrl;
  if (GetKeyState(VK_MENU) < 0) modifiers |= pc::kAlt;
  if (GetKeyState(VK_NUMLOCK) & 1) modifiers |= pc::kNumLock;
  if (GetKeyState(VK_CAPITAL) & 1) modifiers |= pc::kCapsLock;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) modifiers |= pc::kWindows;
  if (wp == VK_SNAPSHOT) {
    // Windows keeps Print Screen's key-down for itself and hands the
    // program only the key-up: the press is taken there.
    if (!down) keyboard_.Down(key, modifiers, false, input);
    return;
  }
  if (!down) {
    keyboard_.Up(key, modifiers, input);
    return;
  }
  const bool repeat = lp & (1 << 30);  // the key was down already
  if (keyboard_.Down(key, modifiers, repeat, input) == pc::KeyPress::kToggleFullscreen) ToggleFullscreen();
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  Window* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self)
    for (auto& pane : self->panes_)
      if (pane->hwnd == hwnd) return self->Handle(*pane, message, wp, lp);
  return DefWindowProcW(hwnd, message, wp, lp);
}

LRESULT Window::Handle(Pane& pane, UINT message, WPARAM wp, LPARAM lp) {
  windowed::Input& input = Pending();
  const bool saver = kind_ == Kind::kSaver;
  switch (message) {
    case WM_CLOSE:
      input.closeRequested = true;  // the run ends, and the window with it
      return 0;
    case WM_DESTROY:
      if (kind_ == Kind::kPreview) input.closeRequested = true;  // its parent went
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wp) input.closeRequested = true;
      return 0;
    case WM_ERASEBKGND: return 1;  // every pixel is painted
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(pane.hwnd, &ps);
      const RECT& r = ps.rcPaint;
      // What the DIB holds is what the window showed; before the first
      // frame, black.
      if (pane.dc)
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, pane.dc, r.left, r.top, SRCCOPY);
      else
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(pane.hwnd, &ps);
      return 0;
    }
    case WM_SIZE: pane.whole = true; return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale, or its scale changed: Windows
      // suggests the rectangle that keeps the window as large to the eye, in
      // that monitor's pixels, and the scaler fills it in those pixels. A
      // fullscreen window covers its monitor still, and the screensaver's
      // windows theirs.
      if (kind_ == Kind::kProgram) {
        RECT r = *reinterpret_cast<const RECT*>(lp);
        if (fullscreen_) {
          MONITORINFO mi = {};
          mi.cbSize = sizeof mi;
          GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi);
          r = mi.rcMonitor;
        }
        SetWindowPos(pane.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      }
      return 0;
    case WM_GETMINMAXINFO:
      if (kind_ == Kind::kProgram) {
        const SIZE least = Outer(scaler::kAspectWidth, scaler::kAspectHeight, kProgramStyle);
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {least.cx, least.cy};
      }
      return 0;
    case WM_SETCURSOR:
      if ((saver || fullscreen_) && LOWORD(lp) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (saver) {
        input.closeRequested = true;
        return 0;
      }
      if (kind_ == Kind::kProgram) {
        Key(true, wp, lp, input);
        return 0;  // Alt and F10 open no menu: the keys are the effect's
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (kind_ == Kind::kProgram) {
        Key(false, wp, lp, input);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (kind_ == Kind::kProgram) return 0;  // no beep for Alt with a key
      break;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no menu either
      break;
    case WM_MOUSEMOVE:
      if (saver) {
        POINT at = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(pane.hwnd, &at);
        // A window appearing under the pointer sends a move that is none.
        if (abs(at.x - pointer_.x) > kPointerSlack || abs(at.y - pointer_.y) > kPointerSlack)
          input.closeRequested = true;
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      if (saver) {
        input.closeRequested = true;
        return 0;
      }
      break;
  }
  return DefWindowProcW(pane.hwnd, message, wp, lp);
}

}  // namespace mask13::windows
