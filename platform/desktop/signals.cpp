#include "platform/desktop/signals.h"

#include <signal.h>

namespace mask13::desktop {
namespace {

volatile sig_atomic_t signalled = 0;

void OnEndSignal(int) { signalled = 1; }

}  // namespace

void InstallEndSignals() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // The handler is used once; a second Ctrl+C still ends a program that stopped answering.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool EndSignalled() { return signalled != 0; }

}  // namespace mask13::desktop
