// The end signals on Windows: Ctrl+C, Ctrl+Break and the closing of the
// console the program is attached to end the effect as a keystroke does
// (Windows has no SIGHUP, and its SIGINT is this console event).
#include "platform/signals/signals.h"

#include <windows.h>

namespace mask13::signals {
namespace {

volatile LONG signalled = 0;

BOOL WINAPI OnConsoleEvent(DWORD) {
  InterlockedExchange(&signalled, 1);
  return TRUE;  // handled: the shut-down runs
}

}  // namespace

void InstallEndSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool EndSignalled() { return InterlockedCompareExchange(&signalled, 0, 0) != 0; }

}  // namespace mask13::signals
