// SIGINT and SIGTERM end the effect the way a keystroke does, at the next key
// test, so the shut-down runs and the exit text is written. A second signal
// of the same kind acts as it would without the effect: it ends the process.
#pragma once

namespace mask13::desktop {

void InstallEndSignals();
// Whether one of them has arrived since start.
bool EndSignalled();

}  // namespace mask13::desktop
