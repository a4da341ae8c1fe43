// What the keyboard did since the effect last asked, as the desktop's PC
// counts it. Its own header, free of any window system, so that every host
// that steps the desktop's PC shares it.
#pragma once

namespace mask13::desktop {

struct KeyInput {
  int keystrokes = 0;   // stored keystrokes that function 01h reports
  int screenshots = 0;  // frames asked to be saved
  bool paused = false;  // Pause holds the effect
};

}  // namespace mask13::desktop
