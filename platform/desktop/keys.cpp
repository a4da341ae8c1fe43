/*
 * Turns what SDL reports of a key into what the BIOS keyboard takes: a scan code with its E0 flag,
 * and a byte of shift-state bits. Both functions are plain lookups over constant data and keep no
 * state, so neither depends on the other or on call order; Keyboard in keys.h calls the two
 * together for each press and release. Keys that lie in runs in SDL's numbering are found by
 * offset or index, the rest by searching a table.
 */
#include "platform/desktop/keys.h"

namespace mask13::desktop {
namespace {

// Several SDL keys may share one PC code, as both backslash rows do with 0x2B, but each SDL key
// needs a single row: the search stops at the first match.
struct SdlKey {
  SDL_Scancode key;
  pc::ScanCode pc;
};

// Tells apart keys that share a code: 0x1C is Return without the E0 prefix and the keypad's Enter
// with it.
constexpr bool kE0 = true;

// SDL's keys that a PC keyboard has, but for the letters, digits, function
// keys and keypad digits, which follow below in runs.
constexpr SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, {0x01, false}},      {SDL_SCANCODE_MINUS, {0x0C, false}},
    {SDL_SCANCODE_EQUALS, {0x0D, false}},      {SDL_SCANCODE_BACKSPACE, {0x0E, false}},
    {SDL_SCANCODE_TAB, {0x0F, false}},         {SDL_SCANCODE_LEFTBRACKET, {0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, false}}, {SDL_SCANCODE_RETURN, {0x1C, false}},
    {SDL_SCANCODE_LCTRL, {0x1D, false}},       {SDL_SCANCODE_SEMICOLON, {0x27, false}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, false}},  {SDL_SCANCODE_GRAVE, {0x29, false}},
    {SDL_SCANCODE_LSHIFT, {0x2A, false}},      {SDL_SCANCODE_BACKSLASH, {0x2B, false}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, false}},  // the same key on an ISO keyboard
    {SDL_SCANCODE_COMMA, {0x33, false}},       {SDL_SCANCODE_PERIOD, {0x34, false}},
    {SDL_SCANCODE_SLASH, {0x35, false}},       {SDL_SCANCODE_RSHIFT, {0x36, false}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, false}}, {SDL_SCANCODE_LALT, {0x38, false}},
    {SDL_SCANCODE_SPACE, {0x39, false}},       {SDL_SCANCODE_CAPSLOCK, {0x3A, false}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, false}}, {SDL_SCANCODE_SCROLLLOCK, {0x46, false}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, false}},    {SDL_SCANCODE_KP_PLUS, {0x4E, false}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, false}},   {SDL_SCANCODE_NONUSBACKSLASH, {0x56, false}},  // the 102nd key
    {SDL_SCANCODE_F11, {0x57, false}},         {SDL_SCANCODE_F12, {0x58, false}},
    {SDL_SCANCODE_KP_EQUALS, {0x0D, false}},  // a Mac's keypad =, as the = key
    {SDL_SCANCODE_KP_ENTER, {0x1C, kE0}},      {SDL_SCANCODE_RCTRL, {0x1D, kE0}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, kE0}},     {SDL_SCANCODE_PRINTSCREEN, {0x37, kE0}},
    {SDL_SCANCODE_RALT, {0x38, kE0}},          {SDL_SCANCODE_MODE, {0x38, kE0}},  // AltGr as the mode switch
    {SDL_SCANCODE_PAUSE, {0x45, kE0}},         {SDL_SCANCODE_HOME, {0x47, kE0}},
    {SDL_SCANCODE_UP, {0x48, kE0}},            {SDL_SCANCODE_PAGEUP, {0x49, kE0}},
    {SDL_SCANCODE_LEFT, {0x4B, kE0}},          {SDL_SCANCODE_RIGHT, {0x4D, kE0}},
    {SDL_SCANCODE_END, {0x4F, kE0}},           {SDL_SCANCODE_DOWN, {0x50, kE0}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, kE0}},      {SDL_SCANCODE_INSERT, {0x52, kE0}},
    {SDL_SCANCODE_DELETE, {0x53, kE0}},        {SDL_SCANCODE_LGUI, {0x5B, kE0}},
    {SDL_SCANCODE_RGUI, {0x5C, kE0}},          {SDL_SCANCODE_APPLICATION, {0x5D, kE0}},
};

// The letters A to Z as a PC keyboard has them, by rows.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// The keypad's 1 to 9 and 0.
constexpr uint8_t kKeypadScans[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};

}  // namespace

pc::ScanCode PcScanCode(SDL_Scancode key) {
  // SDL numbers letters alphabetically, the PC by position, hence a table: D is index 3, giving
  // 0x20.
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return {kLetterScans[key - SDL_SCANCODE_A], false};
  // SDL puts 0 after 9, as the PC's top row does, so one offset serves: 0 gives 0x02 + 9 = 0x0B.
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return {uint8_t(0x02 + key - SDL_SCANCODE_1), false};
  // The run ends at F10, 0x44; F11 and F12 have codes out of sequence and sit in the table.
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return {uint8_t(0x3B + key - SDL_SCANCODE_F1), false};
  if (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) return {kKeypadScans[key - SDL_SCANCODE_KP_1], false};
  for (const SdlKey& k : kSdlKeys)
    if (k.key == key) return k.pc;
  // No table entry has code 0, so it cannot be confused with a real key.
  return {0, false};
}

// SDL's shift, Ctrl, Alt and GUI masks each cover the left and right keys, so the result does not
// tell the sides apart.
uint8_t PcModifiers(uint16_t mod) {
  uint8_t modifiers = 0;
  if (mod & KMOD_SHIFT) modifiers |= pc::kShift;
  if (mod & KMOD_CTRL) modifiers |= pc::kCtrl;
  if (mod & (KMOD_ALT | KMOD_MODE)) modifiers |= pc::kAlt;  // AltGr is the right Alt
  if (mod & KMOD_NUM) modifiers |= pc::kNumLock;
  if (mod & KMOD_CAPS) modifiers |= pc::kCapsLock;
  if (mod & KMOD_GUI) modifiers |= pc::kWindows;
  return modifiers;
}

}  // namespace mask13::desktop
