// The PC's keyboard as the effect sees it through the BIOS, keyed by the
// scan codes the keyboard itself sends, so that every host (SDL's key
// names, the browser's KeyboardEvent.code, the scan code in a Windows key
// message) feeds it the same way. A key press ends the effect where the
// BIOS's keyboard handler would store a keystroke that the effect's key
// test, int 16h function 01h, reports. That function reports only the
// keystrokes of the 84-key keyboard: those that only an enhanced keyboard
// makes (F11, F12, Ctrl+Up, Ctrl+Tab, Alt+Backspace and the like) it takes
// out of the buffer unseen. Shifts and locks only change the shift state,
// Print Screen and Pause are handled inside the BIOS, and the Windows and
// Menu keys are unknown to it. The keys that no DOS program sees are the
// host's own: F11 and Alt+Enter switch fullscreen, F12 and Print Screen
// save the frame, and Pause holds the effect as the BIOS holds the machine.
#pragma once
#include <stdint.h>

namespace mask13::pc {

// A key by the make code of scan code set 1 that the keyboard sends for it,
// and whether an E0 prefix comes first (the enhanced keyboard's grey keys,
// the right Ctrl and Alt). Pause, which the keyboard sends as E1 1D 45, is
// 45h with `extended`, so that it is told apart from Num Lock (45h alone).
struct ScanCode {
  uint8_t code;   // 0: no key of a PC
  bool extended;
};

// The shift state a key comes with, as the BIOS keeps it.
enum Modifier : uint8_t {
  kShift = 1 << 0,
  kCtrl = 1 << 1,
  kAlt = 1 << 2,  // either Alt; AltGr is the right one
  kNumLock = 1 << 3,
  kCapsLock = 1 << 4,
  kWindows = 1 << 5,  // a Windows key held: no PC's, but Alt+Enter with it is not the host's
};

enum class KeyPress {
  kIgnored,           // no key to the BIOS: a shift or lock key, or none a PC has
  kUnseen,            // a PC's key whose keystroke function 01h never reports, or that stores none
  kKeystroke,         // a keystroke that function 01h reports
  kAltDigit,          // a keypad digit with Alt held: part of a character typed by its code
  kToggleFullscreen,  // F11, Alt+Enter
  kScreenshot,        // F12, Print Screen
  kPause,             // Pause
};

// The keystroke a PC's BIOS stores for a key pressed with `modifiers`, scan
// code in the high byte and character in the low one; kNoKeystroke where it
// stores none.
inline constexpr uint16_t kNoKeystroke = 0xFFFF;
uint16_t BiosKeystroke(ScanCode key, uint8_t modifiers);

// Whether int 16h function 01h reports a stored keystroke. It passes over
// the enhanced keyboard's own: scan codes above 84h, and the Alt
// combinations marked with character F0h.
constexpr bool ReportedByKeyTest(uint16_t keystroke) {
  const uint16_t scan = keystroke >> 8, character = keystroke & 0xFF;
  if (keystroke == kNoKeystroke) return false;
  if (scan == 0xE0) return true;  // keypad / and Enter, reported as / and Enter
  return scan <= 0x84 && !(character == 0xF0 && scan != 0);
}

// A key-down; `repeat` marks the keyboard's auto-repeat.
KeyPress ClassifyKeyDown(ScanCode key, uint8_t modifiers, bool repeat);

// What the keys did since the effect last asked.
struct KeyInput {
  int keystrokes = 0;   // stored keystrokes that function 01h reports
  int screenshots = 0;  // frames asked to be saved
  bool paused = false;  // Pause holds the effect
};

// The BIOS's keyboard handler, fed the host's key events one by one: it
// stores keystrokes, holds and ends the pause, and puts together a character
// typed by its code on the keypad with Alt held, stored when Alt goes up.
// `modifiers` are those held with the event, the released key no longer among them.
class BiosKeyboard {
 public:
  // Returns the press as classified, kIgnored for one that ended the pause
  // (the BIOS swallows it).
  KeyPress Down(ScanCode key, uint8_t modifiers, bool repeat, KeyInput& input);
  void Up(ScanCode key, uint8_t modifiers, KeyInput& input);

 private:
  bool typingCode_ = false;  // a keypad digit came with Alt held
  uint8_t code_ = 0;         // the character typed so far, modulo 256 as the BIOS keeps it
};

}  // namespace mask13::pc
