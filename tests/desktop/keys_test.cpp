// Which host keys put a keystroke into the BIOS buffer.
#include <gtest/gtest.h>

#include <set>

#include "platform/desktop/keys.h"

namespace mask13::desktop {
namespace {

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
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, false, KeyPress::kKeystroke},
      {"left arrow", SDL_SCANCODE_LEFT, KMOD_NONE, false, KeyPress::kKeystroke},
      {"up arrow", SDL_SCANCODE_UP, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Home", SDL_SCANCODE_HOME, KMOD_NONE, false, KeyPress::kKeystroke},
      {"End", SDL_SCANCODE_END, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Page Up", SDL_SCANCODE_PAGEUP, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, KeyPress::kKeystroke},
      {"keypad 5 with Num Lock off", SDL_SCANCODE_KP_5, KMOD_NONE, false, KeyPress::kKeystroke},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, false, KeyPress::kKeystroke},
      {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, false, KeyPress::kKeystroke},
      {"keypad .", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, false, KeyPress::kKeystroke},
      {"the 102nd key", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, false, KeyPress::kKeystroke},
      {"Shift+letter", SDL_SCANCODE_A, KMOD_LSHIFT, false, KeyPress::kKeystroke},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, false, KeyPress::kKeystroke},
      {"Alt+letter", SDL_SCANCODE_X, KMOD_LALT, false, KeyPress::kKeystroke},
      {"AltGr+Q", SDL_SCANCODE_Q, KMOD_RALT, false, KeyPress::kKeystroke},
      {"a letter repeating", SDL_SCANCODE_A, KMOD_NONE, true, KeyPress::kKeystroke},
      {"Ctrl+Break", SDL_SCANCODE_PAUSE, KMOD_LCTRL, false, KeyPress::kKeystroke},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, false, KeyPress::kKeystroke},
      {"Ctrl+Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, false, KeyPress::kKeystroke},

      {"left Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, KeyPress::kIgnored},
      {"right Shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, false, KeyPress::kIgnored},
      {"left Ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, false, KeyPress::kIgnored},
      {"right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, KeyPress::kIgnored},
      {"Alt", SDL_SCANCODE_LALT, KMOD_LALT, false, KeyPress::kIgnored},
      {"AltGr", SDL_SCANCODE_RALT, KMOD_RALT, false, KeyPress::kIgnored},
      {"AltGr as the mode switch", SDL_SCANCODE_MODE, KMOD_MODE, false, KeyPress::kIgnored},
      {"left Windows key", SDL_SCANCODE_LGUI, KMOD_LGUI, false, KeyPress::kIgnored},
      {"right Command key", SDL_SCANCODE_RGUI, KMOD_RGUI, false, KeyPress::kIgnored},
      {"Menu", SDL_SCANCODE_APPLICATION, KMOD_NONE, false, KeyPress::kIgnored},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, false, KeyPress::kIgnored},
      {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, false, KeyPress::kIgnored},
      {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false, KeyPress::kIgnored},
      {"Shift held and repeating", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, KeyPress::kIgnored},
      {"Ctrl with Shift", SDL_SCANCODE_LCTRL, KMOD_LSHIFT | KMOD_LCTRL, false, KeyPress::kIgnored},
      {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, false, KeyPress::kIgnored},
      {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, false, KeyPress::kIgnored},
      {"a media key", SDL_SCANCODE_AUDIOPLAY, KMOD_NONE, false, KeyPress::kIgnored},
      {"F13", SDL_SCANCODE_F13, KMOD_NONE, false, KeyPress::kIgnored},
      {"an unknown key", SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, KeyPress::kIgnored},

      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, KeyPress::kToggleFullscreen},
      {"AltGr+Enter", SDL_SCANCODE_RETURN, KMOD_RALT, false, KeyPress::kToggleFullscreen},
      {"Alt+Enter with Num Lock on", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_NUM, false,
       KeyPress::kToggleFullscreen},
      {"Alt+Enter held down", SDL_SCANCODE_RETURN, KMOD_LALT, true, KeyPress::kIgnored},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyKeyDown(c.key, c.mod, c.repeat), c.expected) << c.name;
}

// Over every scan code SDL knows, the keystrokes are exactly the keys of a
// PC keyboard that the BIOS stores: nothing from laptops' and multimedia
// keyboards' extra keys slips in, nothing is left out.
TEST(Keys, TheKeystrokesAreThoseOfAPcKeyboard) {
  std::set<int> pc;
  for (int k = SDL_SCANCODE_A; k <= SDL_SCANCODE_Z; ++k) pc.insert(k);
  for (int k = SDL_SCANCODE_1; k <= SDL_SCANCODE_0; ++k) pc.insert(k);
  for (int k = SDL_SCANCODE_F1; k <= SDL_SCANCODE_F12; ++k) pc.insert(k);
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
        SDL_SCANCODE_KP_EQUALS})
    pc.insert(k);
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
    const bool keystroke = ClassifyKeyDown(SDL_Scancode(k), KMOD_NONE, false) == KeyPress::kKeystroke;
    EXPECT_EQ(keystroke, pc.count(k) == 1) << SDL_GetScancodeName(SDL_Scancode(k)) << " (" << k << ")";
  }
}

}  // namespace
}  // namespace mask13::desktop
