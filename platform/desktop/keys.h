// The desktop's keys as the PC's keyboard sends them: SDL names each key by
// its USB usage, and the PC's BIOS keyboard (platform/pc/bios_keyboard.h)
// takes the scan code that a PC keyboard sends for the same key.
#pragma once
#include <stdint.h>

#include <SDL_keyboard.h>

#include "platform/pc/bios_keyboard.h"

namespace mask13::desktop {

using pc::KeyInput;
using pc::KeyPress;

// The PC keyboard's scan code for the key SDL names; code 0 for the keys no
// PC keyboard has.
pc::ScanCode PcScanCode(SDL_Scancode key);
// SDL's modifier state as the BIOS's shift state.
uint8_t PcModifiers(uint16_t mod);

// The BIOS's keyboard handler fed SDL's key events.
class Keyboard {
 public:
  KeyPress Down(SDL_Scancode key, uint16_t mod, bool repeat, KeyInput& input) {
    return bios_.Down(PcScanCode(key), PcModifiers(mod), repeat, input);
  }
  void Up(SDL_Scancode key, uint16_t mod, KeyInput& input) { bios_.Up(PcScanCode(key), PcModifiers(mod), input); }

 private:
  pc::BiosKeyboard bios_;
};

}  // namespace mask13::desktop
