// The end signals on Windows: Ctrl+C, Ctrl+Break and the closing of the
// console the program is attached to end the effect as a keystroke does.
#include "platform/desktop/signals.h"

#include <windows.h>

namespace mask13::desktop {
namespace {

volatile LONG signalled = 0;

BOOL WINAPI OnConsoleEvent(DWORD) {
  InterlockedExchange(&signalled, 1);
  return TRUE;  // handled: the shut-down runs
}

}  // namespace

void InstallEndSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool EndSignalled() { return InterlockedCompareExchange(&signalled, 0, 0) != 0; }

}  // namespace mask13::desktop
