#include "platform/windows/keys.h"

#include <windows.h>

namespace mask13::windows {

KeyPress ClassifyKeyDown(const Key& key) {
  switch (key.virtualKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_PROCESSKEY: case 0xFF:  // an input method's key, a key Windows cannot name
      return KeyPress::kIgnored;
    case VK_F11: return key.repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
    case VK_F12:
    case VK_SNAPSHOT: return key.repeat ? KeyPress::kIgnored : KeyPress::kScreenshot;
    // Ctrl+Pause is Break (VK_CANCEL), a keystroke; with Alt held as well
    // it is Pause.
    case VK_PAUSE: return key.repeat ? KeyPress::kIgnored : KeyPress::kPause;
    case VK_RETURN:
      if (key.alt && !key.ctrl && !key.shift) return key.repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
      return KeyPress::kKeystroke;
    default: return KeyPress::kKeystroke;
  }
}

KeyPress Keyboard::Down(const Key& key, desktop::KeyInput& input) {
  if (key.virtualKey == VK_SNAPSHOT) return KeyPress::kIgnored;  // taken at its key-up
  const KeyPress press = ClassifyKeyDown(key);
  if (input.paused && press == KeyPress::kKeystroke) {
    // The first key that a PC stores ends the pause and goes no further;
    // the window's own keys act during the pause without ending it.
    input.paused = false;
    return KeyPress::kIgnored;
  }
  switch (press) {
    case KeyPress::kKeystroke: ++input.keystrokes; break;
    case KeyPress::kScreenshot: ++input.screenshots; break;
    case KeyPress::kPause: input.paused = true; break;  // a second Pause changes nothing
    default: break;
  }
  return press;
}

void Keyboard::Up(const Key& key, desktop::KeyInput& input) {
  if (key.virtualKey == VK_SNAPSHOT) ++input.screenshots;
}

}  // namespace mask13::windows
