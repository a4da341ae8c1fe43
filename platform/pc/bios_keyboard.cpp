#include "platform/pc/bios_keyboard.h"

namespace mask13::pc {
namespace {

constexpr uint16_t kNo = kNoKeystroke;
constexpr uint16_t kCode = 0xFFFE;  // Alt with a keypad digit: the character's code is being typed

// One key of a PC's enhanced keyboard and the keystroke its BIOS stores for
// it alone, with Shift, with Ctrl and with Alt (Alt over Ctrl over Shift).
// On the keypad `alone` is with Num Lock off and `shift` with it on; Shift
// turns Num Lock round. Keys marked E0 in the character are the enhanced
// keyboard's grey copies of keypad keys.
struct PcKey {
  uint8_t code;
  bool extended;
  uint16_t alone, shift, ctrl, alt;
};

constexpr PcKey kPcKeys[] = {
    {0x01, false, 0x011B, 0x011B, 0x011B, 0x01F0},
    {0x02, false, 0x0231, 0x0221, kNo, 0x7800},
    {0x03, false, 0x0332, 0x0340, 0x0300, 0x7900},
    {0x04, false, 0x0433, 0x0423, kNo, 0x7A00},
    {0x05, false, 0x0534, 0x0524, kNo, 0x7B00},
    {0x06, false, 0x0635, 0x0625, kNo, 0x7C00},
    {0x07, false, 0x0736, 0x075E, 0x071E, 0x7D00},
    {0x08, false, 0x0837, 0x0826, kNo, 0x7E00},
    {0x09, false, 0x0938, 0x092A, kNo, 0x7F00},
    {0x0A, false, 0x0A39, 0x0A28, kNo, 0x8000},
    {0x0B, false, 0x0B30, 0x0B29, kNo, 0x8100},
    {0x0C, false, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {0x0D, false, 0x0D3D, 0x0D2B, kNo, 0x8300},
    {0x0E, false, 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    {0x0F, false, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {0x1A, false, 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    {0x1B, false, 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    {0x1C, false, 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
    {0x27, false, 0x273B, 0x273A, kNo, 0x27F0},
    {0x28, false, 0x2827, 0x2822, kNo, 0x28F0},
    {0x29, false, 0x2960, 0x297E, kNo, 0x29F0},
    {0x2B, false, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    {0x33, false, 0x332C, 0x333C, kNo, 0x33F0},
    {0x34, false, 0x342E, 0x343E, kNo, 0x34F0},
    {0x35, false, 0x352F, 0x353F, kNo, 0x35F0},
    {0x39, false, 0x3920, 0x3920, 0x3920, 0x3920},
    {0x56, false, 0x565C, 0x567C, kNo, kNo},  // the 102nd key
    {0x3B, false, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {0x3C, false, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D, false, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E, false, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F, false, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x40, false, 0x4000, 0x5900, 0x6300, 0x6D00},
    {0x41, false, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x42, false, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x43, false, 0x4300, 0x5C00, 0x6600, 0x7000},
    {0x44, false, 0x4400, 0x5D00, 0x6700, 0x7100},
    {0x57, false, 0x8500, 0x8700, 0x8900, 0x8B00},
    {0x58, false, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The keypad.
    {0x47, false, 0x4700, 0x4737, 0x7700, kCode},
    {0x48, false, 0x4800, 0x4838, 0x8D00, kCode},
    {0x49, false, 0x4900, 0x4939, 0x8400, kCode},
    {0x4A, false, 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
    {0x4B, false, 0x4B00, 0x4B34, 0x7300, kCode},
    {0x4C, false, kNo, 0x4C35, 0x8F00, kCode},
    {0x4D, false, 0x4D00, 0x4D36, 0x7400, kCode},
    {0x4E, false, 0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
    {0x4F, false, 0x4F00, 0x4F31, 0x7500, kCode},
    {0x50, false, 0x5000, 0x5032, 0x9100, kCode},
    {0x51, false, 0x5100, 0x5133, 0x7600, kCode},
    {0x52, false, 0x5200, 0x5230, 0x9200, kCode},
    {0x53, false, 0x5300, 0x532E, 0x9300, kNo},
    {0x37, false, 0x372A, 0x372A, 0x9600, 0x37F0},
    {0x35, true, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {0x1C, true, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    // The grey editing block and arrows.
    {0x52, true, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {0x47, true, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {0x49, true, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {0x53, true, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {0x4F, true, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x51, true, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x48, true, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {0x4B, true, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {0x50, true, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {0x4D, true, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
};

// The letters' scan codes, A to Z; each types its letter, Ctrl its control
// character, Alt the scan code alone.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The keys the BIOS treats apart.
constexpr uint8_t kEnter = 0x1C, kAltKey = 0x38, kPauseKey = 0x45, kBreak = 0x46, kPrintScreen = 0x37;
constexpr uint8_t kF11 = 0x57, kF12 = 0x58;

int Letter(ScanCode key) {
  if (key.extended) return -1;
  for (int i = 0; i < 26; ++i)
    if (kLetterScans[i] == key.code) return i;
  return -1;
}

// The numeric keypad, 7 to the keypad's . (47h to 53h), without the E0 of the grey keys.
bool IsKeypad(ScanCode key) { return !key.extended && key.code >= 0x47 && key.code <= 0x53; }

// The digit of a keypad key, or -1.
int KeypadDigit(ScanCode key) {
  constexpr int8_t kDigits[13] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};  // 47h to 53h
  return IsKeypad(key) ? kDigits[key.code - 0x47] : -1;
}

const PcKey* Find(ScanCode key) {
  for (const PcKey& k : kPcKeys)
    if (k.code == key.code && k.extended == key.extended) return &k;
  return nullptr;
}

// What the BIOS does with the key, kCode included.
uint16_t Stored(ScanCode key, uint8_t modifiers) {
  const bool alt = modifiers & kAlt, ctrl = modifiers & kCtrl, shift = modifiers & kShift;
  const int letter = Letter(key);
  if (letter >= 0) {
    const uint16_t scan = uint16_t(key.code << 8);
    if (alt) return scan;
    if (ctrl) return uint16_t(scan | (letter + 1));
    const bool capital = shift != bool(modifiers & kCapsLock);  // Caps Lock turns Shift round
    return uint16_t(scan | ((capital ? 'A' : 'a') + letter));
  }
  const PcKey* k = Find(key);
  if (!k) return kNo;
  if (alt) return k->alt;
  if (ctrl) return k->ctrl;
  const bool shifted = IsKeypad(key) ? shift != bool(modifiers & kNumLock) : shift;
  return shifted ? k->shift : k->alone;
}

}  // namespace

uint16_t BiosKeystroke(ScanCode key, uint8_t modifiers) {
  const uint16_t stored = Stored(key, modifiers);
  return stored == kCode ? kNo : stored;  // the character comes when Alt goes up
}

KeyPress ClassifyKeyDown(ScanCode key, uint8_t modifiers, bool repeat) {
  const bool alt = modifiers & kAlt, ctrl = modifiers & kCtrl, shift = modifiers & kShift;
  const bool grey = key.extended;
  // The host's own keys; held down, they act once.
  const KeyPress once = repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
  if (key.code == kEnter && !grey && alt && !ctrl && !shift && !(modifiers & kWindows)) return once;
  if (key.code == kF11 && !grey) return once;
  if ((key.code == kF12 && !grey) || (key.code == kPrintScreen && grey))
    return repeat ? KeyPress::kIgnored : KeyPress::kScreenshot;
  if (grey && (key.code == kPauseKey || key.code == kBreak)) {
    // Ctrl+Break: the BIOS stores a zero keystroke, which function 01h
    // reports. With Alt held too, the BIOS takes the key as Alt's first.
    if (ctrl && !alt) return KeyPress::kKeystroke;
    return repeat ? KeyPress::kIgnored : KeyPress::kPause;
  }
  const uint16_t stored = Stored(key, modifiers);
  if (stored == kCode) return KeyPress::kAltDigit;
  if (ReportedByKeyTest(stored)) return KeyPress::kKeystroke;
  // Keys of a PC that store nothing here, or only what function 01h passes over.
  return Letter(key) >= 0 || Find(key) ? KeyPress::kUnseen : KeyPress::kIgnored;
}

KeyPress BiosKeyboard::Down(ScanCode key, uint8_t modifiers, bool repeat, KeyInput& input) {
  const KeyPress press = ClassifyKeyDown(key, modifiers, repeat);
  const bool typesToBios = press == KeyPress::kKeystroke || press == KeyPress::kUnseen || press == KeyPress::kAltDigit;
  if (press != KeyPress::kAltDigit && press != KeyPress::kIgnored) typingCode_ = false;
  if (input.paused && typesToBios) {
    // The first key the BIOS takes ends the pause and goes no further. The
    // host's own keys act during the pause without ending it.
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

void BiosKeyboard::Up(ScanCode key, uint8_t modifiers, KeyInput& input) {
  if (key.code != kAltKey || (modifiers & kAlt) || !typingCode_) return;
  // The code typed is stored as a character without a scan code; a code of 0 stores nothing.
  typingCode_ = false;
  if (code_ != 0) ++input.keystrokes;
}

}  // namespace mask13::pc
