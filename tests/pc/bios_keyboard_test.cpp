// The BIOS keyboard as a host that has scan codes feeds it: the keys that
// share a make code and differ by their E0 (or E1) prefix, and Alt's release
// from either side. The keys by SDL's names are the desktop's tests.
#include <gtest/gtest.h>

#include "platform/pc/bios_keyboard.h"

namespace mask13::pc {
namespace {

constexpr ScanCode Key(uint8_t code) { return {code, false}; }
constexpr ScanCode Grey(uint8_t code) { return {code, true}; }

TEST(BiosKeyboard, ThePrefixTellsKeysWithOneMakeCodeApart) {
  struct Case {
    const char* name;
    ScanCode key;
    uint8_t modifiers;
    KeyPress press;
    uint16_t stored;
  } cases[] = {
      {"Num Lock", Key(0x45), 0, KeyPress::kIgnored, kNoKeystroke},
      {"Pause (E1 1D 45)", Grey(0x45), 0, KeyPress::kPause, kNoKeystroke},
      {"Ctrl+Pause", Grey(0x45), kCtrl, KeyPress::kKeystroke, kNoKeystroke},
      {"Ctrl+Break (E0 46)", Grey(0x46), kCtrl, KeyPress::kKeystroke, kNoKeystroke},
      {"Scroll Lock", Key(0x46), kCtrl, KeyPress::kIgnored, kNoKeystroke},
      {"keypad *", Key(0x37), 0, KeyPress::kKeystroke, 0x372A},
      {"Print Screen (E0 37)", Grey(0x37), 0, KeyPress::kScreenshot, kNoKeystroke},
      {"/", Key(0x35), 0, KeyPress::kKeystroke, 0x352F},
      {"keypad / (E0 35)", Grey(0x35), 0, KeyPress::kKeystroke, 0xE02F},
      {"Alt+Enter", Key(0x1C), kAlt, KeyPress::kToggleFullscreen, 0x1CF0},
      {"Alt+keypad Enter", Grey(0x1C), kAlt, KeyPress::kUnseen, 0xA600},
      {"Alt+Enter with a Windows key", Key(0x1C), kAlt | kWindows, KeyPress::kUnseen, 0x1CF0},
      {"keypad 8 with Num Lock on", Key(0x48), kNumLock, KeyPress::kKeystroke, 0x4838},
      {"the grey Up with Num Lock on", Grey(0x48), kNumLock, KeyPress::kKeystroke, 0x48E0},
      {"Ctrl+keypad 8", Key(0x48), kCtrl, KeyPress::kUnseen, 0x8D00},
      {"Ctrl+grey Up", Grey(0x48), kCtrl, KeyPress::kUnseen, 0x8DE0},
      {"Alt+keypad 8", Key(0x48), kAlt, KeyPress::kAltDigit, kNoKeystroke},
      {"Alt+grey Up", Grey(0x48), kAlt, KeyPress::kUnseen, 0x9800},
      {"left Ctrl", Key(0x1D), kCtrl, KeyPress::kIgnored, kNoKeystroke},
      {"right Ctrl", Grey(0x1D), kCtrl, KeyPress::kIgnored, kNoKeystroke},
      {"right Alt", Grey(0x38), kAlt, KeyPress::kIgnored, kNoKeystroke},
      {"left Windows key", Grey(0x5B), kWindows, KeyPress::kIgnored, kNoKeystroke},
      {"F11", Key(0x57), 0, KeyPress::kToggleFullscreen, 0x8500},
      {"F12", Key(0x58), kShift, KeyPress::kScreenshot, 0x8800},
      {"no key", Key(0), 0, KeyPress::kIgnored, kNoKeystroke},
      {"past the enhanced keyboard's keys", Key(0x59), 0, KeyPress::kIgnored, kNoKeystroke},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyKeyDown(c.key, c.modifiers, false), c.press) << c.name;
    EXPECT_EQ(BiosKeystroke(c.key, c.modifiers), c.stored) << c.name;
  }
}

// A character typed by its code is stored when the last Alt goes up, the
// left one (38h) or the right one (E0 38), whichever it is.
TEST(BiosKeyboard, EitherAltGoingUpLastStoresTheCharacterTyped) {
  struct Case {
    const char* name;
    ScanCode altDown, altUp;
    uint8_t heldAfter;
    int keystrokes;
  } cases[] = {
      {"the left Alt", Key(0x38), Key(0x38), 0, 1},
      {"the right Alt", Grey(0x38), Grey(0x38), 0, 1},
      {"the right Alt up, the left one still held", Grey(0x38), Grey(0x38), kAlt, 0},
  };
  for (const Case& c : cases) {
    BiosKeyboard keyboard;
    KeyInput input;
    keyboard.Down(c.altDown, kAlt, false, input);
    keyboard.Down(Key(0x4F), kAlt | kNumLock, false, input);  // keypad 1
    keyboard.Down(Key(0x4B), kAlt | kNumLock, false, input);  // keypad 4: character 14
    keyboard.Up(c.altUp, c.heldAfter, input);
    EXPECT_EQ(input.keystrokes, c.keystrokes) << c.name;
  }
}

}  // namespace
}  // namespace mask13::pc
