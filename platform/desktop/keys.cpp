#include "platform/desktop/keys.h"

namespace mask13::desktop {
namespace {

constexpr uint16_t kNo = kNoKeystroke;
constexpr uint16_t kCode = 0xFFFE;  // Alt with a keypad digit: the character's code is being typed

// One key of a PC's enhanced keyboard and the keystroke its BIOS stores for
// it alone, with Shift, with Ctrl and with Alt (Alt over Ctrl over Shift).
// On the keypad `alone` is with Num Lock off and `shift` with it on; Shift
// turns Num Lock round. Keys marked E0 in the character are the enhanced
// keyboard's grey copies of keypad keys.
struct PcKey {
  SDL_Scancode key;
  uint16_t alone, shift, ctrl, alt;
};

constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x01F0},
    {SDL_SCANCODE_1, 0x0231, 0x0221, kNo, 0x7800},
    {SDL_SCANCODE_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x0433, 0x0423, kNo, 0x7A00},
    {SDL_SCANCODE_4, 0x0534, 0x0524, kNo, 0x7B00},
    {SDL_SCANCODE_5, 0x0635, 0x0625, kNo, 0x7C00},
    {SDL_SCANCODE_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x0837, 0x0826, kNo, 0x7E00},
    {SDL_SCANCODE_8, 0x0938, 0x092A, kNo, 0x7F00},
    {SDL_SCANCODE_9, 0x0A39, 0x0A28, kNo, 0x8000},
    {SDL_SCANCODE_0, 0x0B30, 0x0B29, kNo, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, kNo, 0x8300},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
    {SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, kNo, 0x27F0},
    {SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, kNo, 0x28F0},
    {SDL_SCANCODE_GRAVE, 0x2960, 0x297E, kNo, 0x29F0},
    {SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    {SDL_SCANCODE_NONUSHASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},  // the same key on an ISO keyboard
    {SDL_SCANCODE_COMMA, 0x332C, 0x333C, kNo, 0x33F0},
    {SDL_SCANCODE_PERIOD, 0x342E, 0x343E, kNo, 0x34F0},
    {SDL_SCANCODE_SLASH, 0x352F, 0x353F, kNo, 0x35F0},
    {SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x565C, 0x567C, kNo, kNo},  // the 102nd key
    {SDL_SCANCODE_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The keypad.
    {SDL_SCANCODE_KP_7, 0x4700, 0x4737, 0x7700, kCode},
    {SDL_SCANCODE_KP_8, 0x4800, 0x4838, 0x8D00, kCode},
    {SDL_SCANCODE_KP_9, 0x4900, 0x4939, 0x8400, kCode},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
    {SDL_SCANCODE_KP_4, 0x4B00, 0x4B34, 0x7300, kCode},
    {SDL_SCANCODE_KP_5, kNo, 0x4C35, 0x8F00, kCode},
    {SDL_SCANCODE_KP_6, 0x4D00, 0x4D36, 0x7400, kCode},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
    {SDL_SCANCODE_KP_1, 0x4F00, 0x4F31, 0x7500, kCode},
    {SDL_SCANCODE_KP_2, 0x5000, 0x5032, 0x9100, kCode},
    {SDL_SCANCODE_KP_3, 0x5100, 0x5133, 0x7600, kCode},
    {SDL_SCANCODE_KP_0, 0x5200, 0x5230, 0x9200, kCode},
    {SDL_SCANCODE_KP_PERIOD, 0x5300, 0x532E, 0x9300, kNo},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x37F0},
    {SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {SDL_SCANCODE_KP_EQUALS, 0x0D3D, 0x0D2B, kNo, 0x8300},  // a Mac's keypad =, as the = key
    // The grey editing block and arrows.
    {SDL_SCANCODE_INSERT, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {SDL_SCANCODE_HOME, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {SDL_SCANCODE_PAGEUP, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {SDL_SCANCODE_DELETE, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {SDL_SCANCODE_END, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {SDL_SCANCODE_UP, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {SDL_SCANCODE_LEFT, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {SDL_SCANCODE_DOWN, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {SDL_SCANCODE_RIGHT, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
};

// The letters' scan codes, A to Z; each types its letter, Ctrl its control
// character, Alt the scan code alone.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool IsKeypad(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_KP_DIVIDE && key <= SDL_SCANCODE_KP_PERIOD) || key == SDL_SCANCODE_KP_EQUALS;
}

int KeypadDigit(SDL_Scancode key) {
  if (key == SDL_SCANCODE_KP_0) return 0;
  if (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_9) return key - SDL_SCANCODE_KP_1 + 1;
  return -1;
}

const PcKey* Find(SDL_Scancode key) {
  for (const PcKey& k : kPcKeys)
    if (k.key == key) return &k;
  return nullptr;
}

bool AltHeld(uint16_t mod) { return mod & (KMOD_ALT | KMOD_MODE); }  // AltGr is the right Alt

// What the BIOS does with the key, kCode included.
uint16_t Stored(SDL_Scancode key, uint16_t mod) {
  const bool alt = AltHeld(mod), ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
    const int i = key - SDL_SCANCODE_A;
    const uint16_t scan = uint16_t(kLetterScans[i] << 8);
    if (alt) return scan;
    if (ctrl) return uint16_t(scan | (i + 1));
    const bool capital = shift != bool(mod & KMOD_CAPS);  // Caps Lock turns Shift round
    return uint16_t(scan | ((capital ? 'A' : 'a') + i));
  }
  const PcKey* k = Find(key);
  if (!k) return kNo;
  if (alt) return k->alt;
  if (ctrl) return k->ctrl;
  const bool shifted = IsKeypad(key) ? shift != bool(mod & KMOD_NUM) : shift;
  return shifted ? k->shift : k->alone;
}

}  // namespace

uint16_t BiosKeystroke(SDL_Scancode key, uint16_t mod) {
  const uint16_t stored = Stored(key, mod);
  return stored == kCode ? kNo : stored;  // the character comes when Alt goes up
}

KeyPress ClassifyKeyDown(SDL_Scancode key, uint16_t mod, bool repeat) {
  const bool alt = AltHeld(mod), ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
  // The desktop's own keys; held down, they act once.
  if (key == SDL_SCANCODE_RETURN && alt && !ctrl && !shift && !(mod & KMOD_GUI))
    return repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
  if (key == SDL_SCANCODE_F11) return repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
  if (key == SDL_SCANCODE_F12 || key == SDL_SCANCODE_PRINTSCREEN)
    return repeat ? KeyPress::kIgnored : KeyPress::kScreenshot;
  if (key == SDL_SCANCODE_PAUSE) {
    // Ctrl+Break: the BIOS stores a zero keystroke, which function 01h
    // reports. With Alt held too, the BIOS takes the key as Alt's first.
    if (ctrl && !alt) return KeyPress::kKeystroke;
    return repeat ? KeyPress::kIgnored : KeyPress::kPause;
  }
  const uint16_t stored = Stored(key, mod);
  if (stored == kCode) return KeyPress::kAltDigit;
  if (ReportedByKeyTest(stored)) return KeyPress::kKeystroke;
  // Keys of a PC that store nothing here, or only what function 01h passes over.
  const bool pcKey = (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) || Find(key);
  return pcKey ? KeyPress::kUnseen : KeyPress::kIgnored;
}

KeyPress Keyboard::Down(SDL_Scancode key, uint16_t mod, bool repeat, KeyInput& input) {
  const KeyPress press = ClassifyKeyDown(key, mod, repeat);
  const bool typesToBios = press == KeyPress::kKeystroke || press == KeyPress::kUnseen || press == KeyPress::kAltDigit;
  if (press != KeyPress::kAltDigit && press != KeyPress::kIgnored) typingCode_ = false;
  if (input.paused && typesToBios) {
    // The first key the BIOS takes ends the pause and goes no further. The
    // desktop's own keys act during the pause without ending it.
    input.paused = false;
    typingCode_ = false;
    return KeyPress::kIgnored;
  }
  switch (press) {
    case KeyPress::kKeystroke: ++input.keystrokes; break;
    case KeyPress::kAltDigit:
      code_ = typingCode_ ? uint8_t(code_ * 10 + KeypadDigit(key)) : uint8_t(KeypadDigit(key));
      typingCode_ = true;
      break;
    case KeyPress::kScreenshot: ++input.screenshots; break;
    case KeyPress::kPause: input.paused = true; break;  // a second Pause changes nothing
    default: break;
  }
  return press;
}

void Keyboard::Up(SDL_Scancode key, uint16_t mod, KeyInput& input) {
  const bool altKey = key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT || key == SDL_SCANCODE_MODE;
  if (!altKey || AltHeld(mod) || !typingCode_) return;
  // The code typed is stored as a character without a scan code; a code of 0 stores nothing.
  typingCode_ = false;
  if (code_ != 0) ++input.keystrokes;
}

}  // namespace mask13::desktop
