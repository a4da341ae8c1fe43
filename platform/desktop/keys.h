// The desktop's keyboard as the effect sees it through a PC's BIOS. A key
// press ends the effect where the BIOS's keyboard handler would store a
// keystroke that the effect's key test, int 16h function 01h, reports. That
// function reports only the keystrokes of the 84-key keyboard: those that
// only an enhanced keyboard makes (F11, F12, Ctrl+Up, Ctrl+Tab, Alt+Backspace
// and the like) it takes out of the buffer unseen. Shifts and locks only
// change the shift state, Print Screen and Pause are handled inside the BIOS,
// and the Windows and Menu keys are unknown to it. The keys that no DOS
// program sees are the desktop's own: F11 and Alt+Enter switch fullscreen,
// F12 and Print Screen save the frame, and Pause holds the effect as the
// BIOS holds the machine.
#pragma once
#include <stdint.h>

#include <SDL_keyboard.h>

#include "platform/desktop/key_input.h"

namespace mask13::desktop {

enum class KeyPress {
  kIgnored,           // no key to the BIOS: a shift or lock key, or none a PC has
  kUnseen,            // a PC's key whose keystroke function 01h never reports, or that stores none
  kKeystroke,         // a keystroke that function 01h reports
  kAltDigit,          // a keypad digit with Alt held: part of a character typed by its code
  kToggleFullscreen,  // F11, Alt+Enter
  kScreenshot,        // F12, Print Screen
  kPause,             // Pause
};

// The keystroke a PC's BIOS stores for a key pressed with the modifiers in
// `mod` (SDL's modifier state: Shift, Ctrl, Alt and Num Lock count), scan
// code in the high byte and character in the low one; kNoKeystroke where it
// stores none.
inline constexpr uint16_t kNoKeystroke = 0xFFFF;
uint16_t BiosKeystroke(SDL_Scancode key, uint16_t mod);

// Whether int 16h function 01h reports a stored keystroke. It passes over
// the enhanced keyboard's own: scan codes above 84h, and the Alt
// combinations marked with character F0h.
constexpr bool ReportedByKeyTest(uint16_t keystroke) {
  const uint16_t scan = keystroke >> 8, character = keystroke & 0xFF;
  if (keystroke == kNoKeystroke) return false;
  if (scan == 0xE0) return true;  // keypad / and Enter, reported as / and Enter
  return scan <= 0x84 && !(character == 0xF0 && scan != 0);
}

// A key-down event, by physical key so that every layout behaves alike.
// `repeat` marks the keyboard's auto-repeat.
KeyPress ClassifyKeyDown(SDL_Scancode key, uint16_t mod, bool repeat);

// The BIOS's keyboard handler, fed the desktop's key events one by one: it
// stores keystrokes, holds and ends the pause, and puts together a character
// typed by its code on the keypad with Alt held, stored when Alt goes up.
class Keyboard {
 public:
  // Returns the press as classified, kIgnored for one that ended the pause
  // (the BIOS swallows it).
  KeyPress Down(SDL_Scancode key, uint16_t mod, bool repeat, KeyInput& input);
  void Up(SDL_Scancode key, uint16_t mod, KeyInput& input);

 private:
  bool typingCode_ = false;  // a keypad digit came with Alt held
  uint8_t code_ = 0;         // the character typed so far, modulo 256 as the BIOS keeps it
};

}  // namespace mask13::desktop
