// A key message as Windows itself posts it to a program's window, where an X
// server's key under wine would bring others with it (wine sends Print
// Screen's key-down, which Windows keeps for itself).
//   post_key TITLE down|up VK SCAN [e0]
// Exit status 0 once posted; 1 with no window of that title; 2 for a bad
// command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if ((argc != 5 && argc != 6) || (strcmp(argv[2], "down") != 0 && strcmp(argv[2], "up") != 0) ||
      (argc == 6 && strcmp(argv[5], "e0") != 0)) {
    fprintf(stderr, "usage: post_key TITLE down|up VK SCAN [e0]\n");
    return 2;
  }
  const HWND window = FindWindowA(nullptr, argv[1]);
  if (!window) {
    fprintf(stderr, "post_key: no window titled %s\n", argv[1]);
    return 1;
  }
  const bool down = strcmp(argv[2], "down") == 0;
  // The repeat count, the scan code, the E0 prefix; a key-up also says the
  // key was down before and is going up.
  unsigned long lp = 1 | (strtoul(argv[4], nullptr, 0) & 0xFF) << 16;
  if (argc == 6) lp |= 1ul << 24;
  if (!down) lp |= 3ul << 30;
  if (!PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(strtoul(argv[3], nullptr, 0)), LPARAM(lp))) {
    fprintf(stderr, "post_key: the message could not be posted\n");
    return 1;
  }
  return 0;
}
