// Which presses on the host keyboard reach the effect: those that would put a
// keystroke into a PC's BIOS keyboard buffer. Shifts and locks only change
// the BIOS's shift state, Print Screen and Pause are handled inside the BIOS,
// and the Windows and Menu keys are unknown to it.
#pragma once
#include <SDL_keyboard.h>

namespace mask13::desktop {

enum class KeyPress {
  kIgnored,           // no keystroke on a PC
  kKeystroke,         // goes into the keyboard buffer
  kToggleFullscreen,  // Alt+Enter, taken by the desktop as a DOS emulator does
};

// A key-down event, by physical key so that every layout behaves alike.
// `mod` is SDL's modifier state; `repeat` marks the keyboard's auto-repeat.
KeyPress ClassifyKeyDown(SDL_Scancode key, uint16_t mod, bool repeat);

}  // namespace mask13::desktop
