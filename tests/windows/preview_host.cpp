// What Windows' screensaver settings do for a preview, as the tests need
// it: a window of 480 x 360 inside, titled "mask13 preview", handed to
// `SAVER.scr /p HWND`. Once the screensaver has put a window in it, the
// host says so, lets it run for a second and destroys its own window; the
// screensaver must then end by itself.
//   preview_host SAVER.scr
// Standard output: "child WxH shown" (or "child WxH hidden") once the
// screensaver's window is there, then "ended STATUS". Exit status: 0 when
// the screensaver made its window and ended with 0; 3 when it made none
// within ten seconds; 4 when it did not end within ten seconds of the
// window going; 5 when it could not be started; otherwise 1.
#include <stdio.h>
#include <windows.h>

#include <string>

namespace {

// Handles the window's messages for `ms` milliseconds.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < ms) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 2) return 5;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = L"mask13 preview host";
  RegisterClassW(&wc);
  RECT r = {0, 0, 480, 360};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, FALSE);
  const HWND hwnd = CreateWindowW(wc.lpszClassName, L"mask13 preview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /p " + std::to_wstring(reinterpret_cast<uintptr_t>(hwnd));
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 5;
  HWND child = nullptr;
  for (int wait = 0; wait < 1000 && !(child && IsWindowVisible(child)); ++wait) {
    Pump(10);
    child = GetWindow(hwnd, GW_CHILD);
  }
  if (!child) {
    TerminateProcess(pi.hProcess, 1);
    return 3;
  }
  RECT inside = {};
  GetClientRect(child, &inside);
  printf("child %ldx%ld %s\n", inside.right, inside.bottom, IsWindowVisible(child) ? "shown" : "hidden");
  fflush(stdout);
  Pump(1000);
  DestroyWindow(hwnd);
  if (WaitForSingleObject(pi.hProcess, 10'000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    return 4;
  }
  DWORD status = 1;
  GetExitCodeProcess(pi.hProcess, &status);
  printf("ended %lu\n", status);
  return status == 0 ? 0 : 1;
}
