// Which of SDL's keys put a keystroke into the BIOS buffer that the effect's
// key test sees, and what the desktop does with the keys that no DOS program
// sees: SDL's key names through the desktop's map to the PC's scan codes,
// and on through the BIOS keyboard.
#include <gtest/gtest.h>

#include <set>

#include "platform/desktop/keys.h"

namespace mask13::desktop {
namespace {

constexpr uint16_t kNumLock = KMOD_NUM;
using pc::kNoKeystroke;
using pc::ReportedByKeyTest;

uint16_t BiosKeystroke(SDL_Scancode key, uint16_t mod) {
  return pc::BiosKeystroke(PcScanCode(key), PcModifiers(mod));
}
KeyPress ClassifyKeyDown(SDL_Scancode key, uint16_t mod, bool repeat) {
  return pc::ClassifyKeyDown(PcScanCode(key), PcModifiers(mod), repeat);
}

// The keystrokes the BIOS stores, as a PC's technical reference lists them:
// scan code and character.
TEST(Keys, TheBiosStoresThePcsKeystrokes) {
  struct Case {
    const char* name;
    SDL_Scancode key;
    uint16_t mod;
    uint16_t stored;
  } cases[] = {
      {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
      {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {"Ctrl+a", SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
      {"Alt+a", SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
      {"Ctrl+Alt+z: Alt wins", SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LALT, 0x2C00},
      {"Ctrl+Shift+m: Ctrl wins", SDL_SCANCODE_M, KMOD_LCTRL | KMOD_RSHIFT, 0x320D},
      {"Caps Lock", SDL_SCANCODE_Q, KMOD_CAPS, 0x1051},
      {"Shift with Caps Lock", SDL_SCANCODE_Q, KMOD_CAPS | KMOD_LSHIFT, 0x1071},
      {"Caps Lock leaves the digits", SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
      {"Ctrl+2", SDL_SCANCODE_2, KMOD_RCTRL, 0x0300},
      {"Ctrl+1 stores nothing", SDL_SCANCODE_1, KMOD_LCTRL, kNoKeystroke},
      {"Alt+0", SDL_SCANCODE_0, KMOD_LALT, 0x8100},
      {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
      {"Ctrl+Tab", SDL_SCANCODE_TAB, KMOD_LCTRL, 0x9400},
      {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LALT, 0x0EF0},
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, 0x8500},
      {"Alt+F10", SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
      {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x48E0},
      {"Ctrl+Up", SDL_SCANCODE_UP, KMOD_LCTRL, 0x8DE0},
      {"Ctrl+Page Up", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, 0x84E0},
      {"keypad 7", SDL_SCANCODE_KP_7, KMOD_NONE, 0x4700},
      {"keypad 7 with Num Lock on", SDL_SCANCODE_KP_7, kNumLock, 0x4737},
      {"Shift+keypad 7 with Num Lock on", SDL_SCANCODE_KP_7, kNumLock | KMOD_LSHIFT, 0x4700},
      {"Shift+keypad 7", SDL_SCANCODE_KP_7, KMOD_LSHIFT, 0x4737},
      {"keypad 5 stores nothing with Num Lock off", SDL_SCANCODE_KP_5, KMOD_NONE, kNoKeystroke},
      {"Alt+keypad 1 stores nothing until Alt goes up", SDL_SCANCODE_KP_1, KMOD_LALT, kNoKeystroke},
      {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0xE02F},
      {"the 102nd key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, 0x565C},
      {"Shift+the 102nd key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_LSHIFT, 0x567C},
      {"Ctrl+the 102nd key stores nothing", SDL_SCANCODE_NONUSBACKSLASH, KMOD_LCTRL, kNoKeystroke},
      {"Alt+the 102nd key stores nothing", SDL_SCANCODE_NONUSBACKSLASH, KMOD_LALT, kNoKeystroke},
      {"Ctrl+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LCTRL, 0xE00A},
      {"a Windows key", SDL_SCANCODE_LGUI, KMOD_LGUI, kNoKeystroke},
  };
  for (const Case& c : cases) EXPECT_EQ(BiosKeystroke(c.key, c.mod), c.stored) << c.name;
}

// Function 01h reports the 84-key keyboard's keystrokes and passes over the
// enhanced keyboard's own.
TEST(Keys, FunctionOneReportsOnlyThe84KeyKeyboardsKeystrokes) {
  struct Case {
    uint16_t stored;
    bool reported;
  } cases[] = {
      {0x1E61, true},  {0x0000, true},  // Ctrl+Break
      {0x8400, true},                   // Ctrl+Page Up, the highest scan code of the 84-key keyboard
      {0x8500, false},                  // F11, the lowest of the enhanced keyboard
      {0xA600, false}, {0x1CF0, false}, // Alt+Enter, marked F0
      {0x00F0, true},                   // character 240 typed on the keypad with Alt
      {0x48E0, true},  {0x8DE0, false}, // the grey Up and Ctrl+Up
      {0xE02F, true},  {0xE00D, true},  // the keypad's / and Enter
      {kNoKeystroke, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportedByKeyTest(c.stored), c.reported) << std::hex << c.stored;
}

TEST(Keys, EachKindOfPress) {
  struct Case {
    const char* name;
    SDL_Scancode key;
    uint16_t mod;
    bool repeat;
    KeyPress expected;
  } cases[] = {
      {"a letter", SDL_SCANCODE_Q, KMOD_NONE, false, KeyPress::kKeystroke},
      {"a digit", SDL_SCANCODE_7, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, KeyPress::kKeystroke},
      {"F1", SDL_SCANCODE_F1, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Ctrl+F10", SDL_SCANCODE_F10, KMOD_LCTRL, false, KeyPress::kKeystroke},
      {"left arrow", SDL_SCANCODE_LEFT, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Ctrl+left arrow", SDL_SCANCODE_LEFT, KMOD_LCTRL, false, KeyPress::kKeystroke},
      {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, KeyPress::kKeystroke},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, kNumLock, false, KeyPress::kKeystroke},
      {"keypad .", SDL_SCANCODE_KP_PERIOD, kNumLock, false, KeyPress::kKeystroke},
      {"keypad 5 with Num Lock on", SDL_SCANCODE_KP_5, kNumLock, false, KeyPress::kKeystroke},
      {"the 102nd key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Shift+letter", SDL_SCANCODE_A, KMOD_LSHIFT, false, KeyPress::kKeystroke},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, false, KeyPress::kKeystroke},
      {"Alt+letter", SDL_SCANCODE_X, KMOD_LALT, false, KeyPress::kKeystroke},
      {"AltGr+Q", SDL_SCANCODE_Q, KMOD_RALT, false, KeyPress::kKeystroke},
      {"a letter repeating", SDL_SCANCODE_A, KMOD_NONE, true, KeyPress::kKeystroke},
      {"Ctrl+Break", SDL_SCANCODE_PAUSE, KMOD_LCTRL, false, KeyPress::kKeystroke},

      // Keystrokes only an enhanced keyboard makes.
      {"Ctrl+Up", SDL_SCANCODE_UP, KMOD_LCTRL, false, KeyPress::kUnseen},
      {"Ctrl+Tab", SDL_SCANCODE_TAB, KMOD_RCTRL, false, KeyPress::kUnseen},
      {"Alt+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LALT, false, KeyPress::kUnseen},
      {"Alt+Esc", SDL_SCANCODE_ESCAPE, KMOD_LALT, false, KeyPress::kUnseen},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, false, KeyPress::kUnseen},
      {"Ctrl+Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, false, KeyPress::kUnseen},
      {"Alt+Delete", SDL_SCANCODE_DELETE, KMOD_LALT, false, KeyPress::kUnseen},
      {"Ctrl+keypad 5", SDL_SCANCODE_KP_5, KMOD_LCTRL, false, KeyPress::kUnseen},
      // Keys that store nothing.
      {"Ctrl+1", SDL_SCANCODE_1, KMOD_LCTRL, false, KeyPress::kUnseen},
      {"Ctrl+.", SDL_SCANCODE_PERIOD, KMOD_LCTRL, false, KeyPress::kUnseen},
      {"keypad 5 with Num Lock off", SDL_SCANCODE_KP_5, KMOD_NONE, false, KeyPress::kUnseen},

      {"Alt+keypad 4", SDL_SCANCODE_KP_4, KMOD_LALT, false, KeyPress::kAltDigit},
      {"AltGr+keypad 0 with Num Lock on", SDL_SCANCODE_KP_0, KMOD_RALT | kNumLock, false, KeyPress::kAltDigit},

      {"left Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, KeyPress::kIgnored},
      {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, KeyPress::kIgnored},
      {"Alt", SDL_SCANCODE_LALT, KMOD_LALT, false, KeyPress::kIgnored},
      {"AltGr as the mode switch", SDL_SCANCODE_MODE, KMOD_MODE, false, KeyPress::kIgnored},
      {"left Windows key", SDL_SCANCODE_LGUI, KMOD_LGUI, false, KeyPress::kIgnored},
      {"Menu", SDL_SCANCODE_APPLICATION, KMOD_NONE, false, KeyPress::kIgnored},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, false, KeyPress::kIgnored},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, kNumLock, false, KeyPress::kIgnored},
      {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false, KeyPress::kIgnored},
      {"Shift held and repeating", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, KeyPress::kIgnored},
      {"a media key", SDL_SCANCODE_AUDIOPLAY, KMOD_NONE, false, KeyPress::kIgnored},
      {"F13", SDL_SCANCODE_F13, KMOD_NONE, false, KeyPress::kIgnored},
      {"Ctrl+F13", SDL_SCANCODE_F13, KMOD_LCTRL, false, KeyPress::kIgnored},
      {"an unknown key", SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, KeyPress::kIgnored},

      // The desktop's own keys.
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, KeyPress::kToggleFullscreen},
      {"AltGr+Enter", SDL_SCANCODE_RETURN, KMOD_RALT, false, KeyPress::kToggleFullscreen},
      {"Alt+Enter with Num Lock on", SDL_SCANCODE_RETURN, KMOD_LALT | kNumLock, false, KeyPress::kToggleFullscreen},
      {"Alt+Enter held down", SDL_SCANCODE_RETURN, KMOD_LALT, true, KeyPress::kIgnored},
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, false, KeyPress::kToggleFullscreen},
      {"Shift+F11", SDL_SCANCODE_F11, KMOD_LSHIFT, false, KeyPress::kToggleFullscreen},
      {"F11 held down", SDL_SCANCODE_F11, KMOD_NONE, true, KeyPress::kIgnored},
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, false, KeyPress::kScreenshot},
      {"Ctrl+F12", SDL_SCANCODE_F12, KMOD_LCTRL, false, KeyPress::kScreenshot},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, false, KeyPress::kScreenshot},
      {"Ctrl+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL, false, KeyPress::kScreenshot},
      {"F12 held down", SDL_SCANCODE_F12, KMOD_NONE, true, KeyPress::kIgnored},
      {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, false, KeyPress::kPause},
      {"Shift+Pause", SDL_SCANCODE_PAUSE, KMOD_LSHIFT, false, KeyPress::kPause},
      {"Ctrl+Alt+Pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_LALT, false, KeyPress::kPause},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyKeyDown(c.key, c.mod, c.repeat), c.expected) << c.name;
}

// Over every scan code SDL knows, alone or with any one modifier, only the
// keys of a PC keyboard ever give a keystroke: nothing from laptops' and
// multimedia keyboards' extra keys slips in. Alone, each PC key that stores
// a keystroke gives one, but the keypad's 5 with Num Lock off.
TEST(Keys, OnlyAPcKeyboardsKeysGiveKeystrokes) {
  std::set<int> pc;
  for (int k = SDL_SCANCODE_A; k <= SDL_SCANCODE_Z; ++k) pc.insert(k);
  for (int k = SDL_SCANCODE_1; k <= SDL_SCANCODE_0; ++k) pc.insert(k);
  for (int k = SDL_SCANCODE_F1; k <= SDL_SCANCODE_F10; ++k) pc.insert(k);
  for (int k = SDL_SCANCODE_KP_1; k <= SDL_SCANCODE_KP_0; ++k) pc.insert(k);
  for (SDL_Scancode k :
       {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE,
        SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
        SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,
        SDL_SCANCODE_GRAVE, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH,
        SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_INSERT, SDL_SCANCODE_HOME, SDL_SCANCODE_PAGEUP,
        SDL_SCANCODE_DELETE, SDL_SCANCODE_END, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT,
        SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_MULTIPLY,
        SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_PERIOD,
        SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_PAUSE /* Ctrl+Break */})
    pc.insert(k);
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
    const SDL_Scancode key = SDL_Scancode(k);
    const bool alone = ClassifyKeyDown(key, KMOD_NONE, false) == KeyPress::kKeystroke;
    EXPECT_EQ(alone, pc.count(k) == 1 && k != SDL_SCANCODE_PAUSE && k != SDL_SCANCODE_KP_5)
        << SDL_GetScancodeName(key) << " (" << k << ")";
    for (uint16_t mod : {KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_NUM}) {
      if (ClassifyKeyDown(key, mod, false) == KeyPress::kKeystroke) {
        EXPECT_EQ(pc.count(k), 1u) << SDL_GetScancodeName(key) << " (" << k << ") with modifiers " << mod;
      }
    }
  }
}

// Key events one after another, as the BIOS's keyboard handler takes them.
struct Event {
  bool down;
  SDL_Scancode key;
  uint16_t mod;  // the modifiers as SDL reports them with the event
};

KeyInput Feed(std::initializer_list<Event> events, Keyboard& keyboard) {
  KeyInput input;
  for (const Event& e : events)
    e.down ? void(keyboard.Down(e.key, e.mod, false, input)) : keyboard.Up(e.key, e.mod, input);
  return input;
}

TEST(Keys, PauseHoldsTheEffectUntilAKeyThatItThenSwallows) {
  const Event pause = {true, SDL_SCANCODE_PAUSE, KMOD_NONE};
  struct Case {
    const char* name;
    std::initializer_list<Event> events;
    int keystrokes, screenshots;
    bool paused;
  } cases[] = {
      {"Pause", {pause}, 0, 0, true},
      {"Pause, then a", {pause, {true, SDL_SCANCODE_A, KMOD_NONE}}, 0, 0, false},
      {"Pause, then a, then b", {pause, {true, SDL_SCANCODE_A, KMOD_NONE}, {true, SDL_SCANCODE_B, KMOD_NONE}}, 1,
       0, false},
      {"Pause, then Ctrl+Up: the BIOS takes it, function 01h would not report it",
       {pause, {true, SDL_SCANCODE_UP, KMOD_LCTRL}}, 0, 0, false},
      {"Pause, then Shift, Ctrl, Alt and Num Lock", {pause, {true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT},
        {true, SDL_SCANCODE_LCTRL, KMOD_LCTRL}, {true, SDL_SCANCODE_LALT, KMOD_LALT},
        {true, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM}}, 0, 0, true},
      {"Pause twice", {pause, pause}, 0, 0, true},
      {"Pause, then F12 saves the frame held", {pause, {true, SDL_SCANCODE_F12, KMOD_NONE}}, 0, 1, true},
      {"Pause, then F11", {pause, {true, SDL_SCANCODE_F11, KMOD_NONE}}, 0, 0, true},
      {"Pause, then Alt+keypad 1: no character when Alt goes up",
       {pause, {true, SDL_SCANCODE_LALT, KMOD_LALT}, {true, SDL_SCANCODE_KP_1, KMOD_LALT},
        {false, SDL_SCANCODE_LALT, KMOD_NONE}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    const KeyInput input = Feed(c.events, keyboard);
    EXPECT_EQ(input.keystrokes, c.keystrokes) << c.name;
    EXPECT_EQ(input.screenshots, c.screenshots) << c.name;
    EXPECT_EQ(input.paused, c.paused) << c.name;
  }
}

// A character typed by its code: the keypad's digits with Alt held, stored
// when the last Alt goes up, the code taken modulo 256; code 0 stores nothing,
// and another key on the way starts it afresh.
TEST(Keys, AltWithKeypadDigitsTypesACharacterWhenAltGoesUp) {
  const Event altDown = {true, SDL_SCANCODE_LALT, KMOD_LALT}, altUp = {false, SDL_SCANCODE_LALT, KMOD_NONE};
  auto digit = [](SDL_Scancode key) { return Event{true, key, KMOD_LALT}; };
  struct Case {
    const char* name;
    std::initializer_list<Event> events;
    int keystrokes;
  } cases[] = {
      {"Alt+1, held", {altDown, digit(SDL_SCANCODE_KP_1)}, 0},
      {"Alt+1", {altDown, digit(SDL_SCANCODE_KP_1), altUp}, 1},
      {"Alt+0", {altDown, digit(SDL_SCANCODE_KP_0), altUp}, 0},
      {"Alt+2 6 5: 265 is 9", {altDown, digit(SDL_SCANCODE_KP_2), digit(SDL_SCANCODE_KP_6),
                               digit(SDL_SCANCODE_KP_5), altUp}, 1},
      {"Alt+2 5 6: 256 is 0", {altDown, digit(SDL_SCANCODE_KP_2), digit(SDL_SCANCODE_KP_5),
                               digit(SDL_SCANCODE_KP_6), altUp}, 0},
      {"Alt alone", {altDown, altUp}, 0},
      {"Alt+1, the left Alt up while the right one is held",
       {altDown, {true, SDL_SCANCODE_RALT, KMOD_LALT | KMOD_RALT}, digit(SDL_SCANCODE_KP_1),
        {false, SDL_SCANCODE_LALT, KMOD_RALT}}, 0},
      {"Alt+1, both Alts up", {altDown, {true, SDL_SCANCODE_RALT, KMOD_LALT | KMOD_RALT}, digit(SDL_SCANCODE_KP_1),
                               {false, SDL_SCANCODE_LALT, KMOD_RALT}, {false, SDL_SCANCODE_RALT, KMOD_NONE}}, 1},
      {"Alt+1, then Alt+Tab, which function 01h does not report",
       {altDown, digit(SDL_SCANCODE_KP_1), {true, SDL_SCANCODE_TAB, KMOD_LALT}, altUp}, 0},
      {"Alt+1, then Alt+a: the letter's keystroke only",
       {altDown, digit(SDL_SCANCODE_KP_1), {true, SDL_SCANCODE_A, KMOD_LALT}, altUp}, 1},
      {"Alt+1, then Shift", {altDown, digit(SDL_SCANCODE_KP_1), {true, SDL_SCANCODE_LSHIFT, KMOD_LALT | KMOD_LSHIFT},
                             {false, SDL_SCANCODE_LSHIFT, KMOD_LALT}, altUp}, 1},
      {"Alt+1 twice", {altDown, digit(SDL_SCANCODE_KP_1), altUp, altDown, digit(SDL_SCANCODE_KP_1), altUp}, 2},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    EXPECT_EQ(Feed(c.events, keyboard).keystrokes, c.keystrokes) << c.name;
  }
}

}  // namespace
}  // namespace mask13::desktop
