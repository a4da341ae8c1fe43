// The keys as Windows reports them (WM_KEYDOWN and WM_SYSKEYDOWN, a virtual
// key and the PC scan code in lParam) to the desktop's PC. As on the
// desktop, the window's own keys come first: F11 and Alt+Enter switch
// fullscreen, F12 and Print Screen save the frame, Pause holds the effect
// until the next key, which only resumes it. Shift, Ctrl, Alt, the locks
// and the Windows and Menu keys put no keystroke in a PC's buffer and end
// nothing; every other key ends the effect.
#pragma once
#include <stdint.h>

#include "platform/desktop/key_input.h"

namespace mask13::windows {

enum class KeyPress {
  kIgnored,           // no keystroke: a shift or lock key, or a held window key repeating
  kKeystroke,         // a keystroke that the key test reports
  kToggleFullscreen,  // F11, Alt+Enter
  kScreenshot,        // F12, Print Screen
  kPause,             // Pause
};

struct Key {
  unsigned virtualKey;  // VK_...
  bool repeat;          // lParam bit 30: the key was already down
  bool alt, ctrl, shift;
};

KeyPress ClassifyKeyDown(const Key& key);

// Feeds key-downs to the counts the desktop's PC reads. Print Screen comes
// as a key-up alone (Windows keeps its key-down), so Up takes it.
class Keyboard {
 public:
  KeyPress Down(const Key& key, desktop::KeyInput& input);
  void Up(const Key& key, desktop::KeyInput& input);
};

}  // namespace mask13::windows
