#include "platform/signals/signals.h"

#include <signal.h>
#include <time.h>

#include <initializer_list>

namespace mask13::signals {
namespace {

volatile sig_atomic_t signalled = 0;
// When the first SIGINT came (CLOCK_MONOTONIC, ns); -1 before it. Only the
// handler touches it, and the handler never interrupts itself: all three
// signals wait while it runs.
int64_t firstInterrupt = -1;

void OnEndSignal(int signo) {
  if (signo == SIGINT) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const int64_t now = int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    if (firstInterrupt < 0) {
      firstInterrupt = now;
    } else if (now - firstInterrupt >= kSecondInterruptNs) {
      // Ends the process as soon as the handler returns.
      struct sigaction fallback = {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      sigaction(SIGINT, &fallback, nullptr);
      raise(SIGINT);
      return;
    }
  }
  signalled = 1;
}

}  // namespace

void InstallEndSignals() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signo);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
}

bool EndSignalled() { return signalled != 0; }

}  // namespace mask13::signals
