// What Windows does when a window moves to a monitor of another scale, as the
// tests need it (wine never does it): it sends the window WM_DPICHANGED with
// the new DPI and the rectangle it suggests, which keeps the window as large
// to the eye: here its outer size scaled from `FROM` to `TO` DPI, its corner
// where it was. The rectangle goes into the program's own memory, where
// Windows' own message would find it.
//   rescale_host TITLE FROM TO
// Standard output: "suggested WxH, now WxH, inside WxH": the outer size
// sent, and the outer and inner sizes that the window then has. Exit status: 0 once the window
// answered; 3 when there is no mask13 window titled TITLE; 5 for a bad
// command line; otherwise 1.
#include <stdio.h>
#include <windows.h>

#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 4) return 5;
  const int from = _wtoi(argv[2]), to = _wtoi(argv[3]);
  if (from <= 0 || to <= 0) return 5;
  const HWND hwnd = FindWindowW(L"mask13", argv[1]);
  if (!hwnd) return 3;
  RECT outer = {};
  GetWindowRect(hwnd, &outer);
  RECT suggested = outer;
  suggested.right = outer.left + MulDiv(outer.right - outer.left, to, from);
  suggested.bottom = outer.top + MulDiv(outer.bottom - outer.top, to, from);

  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 1;
  void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!there || !WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr)) return 1;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(hwnd, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(there), SMTO_ABORTIFHUNG,
                           10'000, &answer))
    return 1;
  RECT now = {}, inside = {};
  GetWindowRect(hwnd, &now);
  GetClientRect(hwnd, &inside);
  printf("suggested %ldx%ld, now %ldx%ld, inside %ldx%ld\n", suggested.right - suggested.left,
         suggested.bottom - suggested.top, now.right - now.left, now.bottom - now.top, inside.right, inside.bottom);
  return 0;
}
