// SIGINT, SIGTERM and SIGHUP end the effect the way a keystroke does, at the
// next key test, so the shut-down runs and the exit text is written: one of
// them or several, together or one after another. Only a second SIGINT that
// comes at least kSecondInterrupt after the first, a second Ctrl+C at the
// terminal, ends the process at once, as SIGINT does without the effect.
// Signals that come together (`timeout` signals the program and its process
// group, a terminal's hangup reaches the whole group) never do.
#pragma once
#include <stdint.h>

namespace mask13::signals {

inline constexpr int64_t kSecondInterruptNs = 100'000'000;  // a tenth of a second

void InstallEndSignals();
// Whether one of them has arrived since start.
bool EndSignalled();

}  // namespace mask13::signals
