// The page's key table against the desktop programs': over every key a
// browser names, alone and with the modifiers, the page ends the effect
// exactly where the desktop does, and types a character by its code where
// the desktop does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/keys.h"

namespace mask13 {
namespace {

// Every KeyboardEvent.code of a keyboard's keys with the USB usage of that
// key, which is also its SDL scan code. Backslash names two keys: the one
// above Enter on a US keyboard and the one beside it on an ISO keyboard.
const std::multimap<std::string, SDL_Scancode> kCodes = {
    {"KeyA", SDL_SCANCODE_A}, {"KeyB", SDL_SCANCODE_B}, {"KeyC", SDL_SCANCODE_C},
    {"KeyD", SDL_SCANCODE_D}, {"KeyE", SDL_SCANCODE_E}, {"KeyF", SDL_SCANCODE_F},
    {"KeyG", SDL_SCANCODE_G}, {"KeyH", SDL_SCANCODE_H}, {"KeyI", SDL_SCANCODE_I},
    {"KeyJ", SDL_SCANCODE_J}, {"KeyK", SDL_SCANCODE_K}, {"KeyL", SDL_SCANCODE_L},
    {"KeyM", SDL_SCANCODE_M}, {"KeyN", SDL_SCANCODE_N}, {"KeyO", SDL_SCANCODE_O},
    {"KeyP", SDL_SCANCODE_P}, {"KeyQ", SDL_SCANCODE_Q}, {"KeyR", SDL_SCANCODE_R},
    {"KeyS", SDL_SCANCODE_S}, {"KeyT", SDL_SCANCODE_T}, {"KeyU", SDL_SCANCODE_U},
    {"KeyV", SDL_SCANCODE_V}, {"KeyW", SDL_SCANCODE_W}, {"KeyX", SDL_SCANCODE_X},
    {"KeyY", SDL_SCANCODE_Y}, {"KeyZ", SDL_SCANCODE_Z},
    {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2}, {"Digit3", SDL_SCANCODE_3},
    {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5}, {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8}, {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"Enter", SDL_SCANCODE_RETURN}, {"Escape", SDL_SCANCODE_ESCAPE}, {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB}, {"Space", SDL_SCANCODE_SPACE}, {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS}, {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Backslash", SDL_SCANCODE_NONUSHASH}, {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE}, {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD}, {"Slash", SDL_SCANCODE_SLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH}, {"IntlRo", SDL_SCANCODE_INTERNATIONAL1},
    {"IntlYen", SDL_SCANCODE_INTERNATIONAL3}, {"KanaMode", SDL_SCANCODE_INTERNATIONAL2},
    {"Convert", SDL_SCANCODE_INTERNATIONAL4}, {"NonConvert", SDL_SCANCODE_INTERNATIONAL5},
    {"Lang1", SDL_SCANCODE_LANG1}, {"Lang2", SDL_SCANCODE_LANG2}, {"Lang3", SDL_SCANCODE_LANG3},
    {"Lang4", SDL_SCANCODE_LANG4}, {"Lang5", SDL_SCANCODE_LANG5},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK}, {"ShiftLeft", SDL_SCANCODE_LSHIFT},
    {"ShiftRight", SDL_SCANCODE_RSHIFT}, {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ControlRight", SDL_SCANCODE_RCTRL}, {"AltLeft", SDL_SCANCODE_LALT}, {"AltRight", SDL_SCANCODE_RALT},
    {"MetaLeft", SDL_SCANCODE_LGUI}, {"MetaRight", SDL_SCANCODE_RGUI},
    {"ContextMenu", SDL_SCANCODE_APPLICATION},
    {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2}, {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6}, {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10}, {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12},
    {"F13", SDL_SCANCODE_F13}, {"F14", SDL_SCANCODE_F14}, {"F15", SDL_SCANCODE_F15},
    {"F16", SDL_SCANCODE_F16}, {"F17", SDL_SCANCODE_F17}, {"F18", SDL_SCANCODE_F18},
    {"F19", SDL_SCANCODE_F19}, {"F20", SDL_SCANCODE_F20}, {"F21", SDL_SCANCODE_F21},
    {"F22", SDL_SCANCODE_F22}, {"F23", SDL_SCANCODE_F23}, {"F24", SDL_SCANCODE_F24},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN}, {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"Insert", SDL_SCANCODE_INSERT}, {"Home", SDL_SCANCODE_HOME}, {"PageUp", SDL_SCANCODE_PAGEUP},
    {"Delete", SDL_SCANCODE_DELETE}, {"End", SDL_SCANCODE_END}, {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Help", SDL_SCANCODE_HELP},
    {"ArrowRight", SDL_SCANCODE_RIGHT}, {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY}, {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Numpad1", SDL_SCANCODE_KP_1}, {"Numpad2", SDL_SCANCODE_KP_2}, {"Numpad3", SDL_SCANCODE_KP_3},
    {"Numpad4", SDL_SCANCODE_KP_4}, {"Numpad5", SDL_SCANCODE_KP_5}, {"Numpad6", SDL_SCANCODE_KP_6},
    {"Numpad7", SDL_SCANCODE_KP_7}, {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9},
    {"Numpad0", SDL_SCANCODE_KP_0}, {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"NumpadEqual", SDL_SCANCODE_KP_EQUALS}, {"NumpadComma", SDL_SCANCODE_KP_COMMA},
    {"NumpadParenLeft", SDL_SCANCODE_KP_LEFTPAREN}, {"NumpadParenRight", SDL_SCANCODE_KP_RIGHTPAREN},
    {"NumpadBackspace", SDL_SCANCODE_KP_BACKSPACE}, {"NumpadClear", SDL_SCANCODE_KP_CLEAR},
    {"NumpadClearEntry", SDL_SCANCODE_KP_CLEARENTRY}, {"NumpadHash", SDL_SCANCODE_KP_HASH},
    {"NumpadMemoryStore", SDL_SCANCODE_KP_MEMSTORE}, {"NumpadMemoryRecall", SDL_SCANCODE_KP_MEMRECALL},
    {"NumpadMemoryClear", SDL_SCANCODE_KP_MEMCLEAR}, {"NumpadMemoryAdd", SDL_SCANCODE_KP_MEMADD},
    {"NumpadMemorySubtract", SDL_SCANCODE_KP_MEMSUBTRACT},
    {"Power", SDL_SCANCODE_POWER}, {"Sleep", SDL_SCANCODE_SLEEP}, {"Eject", SDL_SCANCODE_EJECT},
    {"Again", SDL_SCANCODE_AGAIN}, {"Undo", SDL_SCANCODE_UNDO}, {"Cut", SDL_SCANCODE_CUT},
    {"Copy", SDL_SCANCODE_COPY}, {"Paste", SDL_SCANCODE_PASTE}, {"Find", SDL_SCANCODE_FIND},
    {"Open", SDL_SCANCODE_EXECUTE}, {"Select", SDL_SCANCODE_SELECT},
    {"AudioVolumeMute", SDL_SCANCODE_MUTE}, {"AudioVolumeUp", SDL_SCANCODE_VOLUMEUP},
    {"AudioVolumeDown", SDL_SCANCODE_VOLUMEDOWN}, {"MediaTrackNext", SDL_SCANCODE_AUDIONEXT},
    {"MediaTrackPrevious", SDL_SCANCODE_AUDIOPREV}, {"MediaStop", SDL_SCANCODE_AUDIOSTOP},
    {"MediaPlayPause", SDL_SCANCODE_AUDIOPLAY}, {"MediaSelect", SDL_SCANCODE_MEDIASELECT},
    {"LaunchMail", SDL_SCANCODE_MAIL}, {"LaunchApp1", SDL_SCANCODE_APP1}, {"LaunchApp2", SDL_SCANCODE_APP2},
    {"BrowserSearch", SDL_SCANCODE_AC_SEARCH}, {"BrowserHome", SDL_SCANCODE_AC_HOME},
    {"BrowserBack", SDL_SCANCODE_AC_BACK}, {"BrowserForward", SDL_SCANCODE_AC_FORWARD},
    {"BrowserStop", SDL_SCANCODE_AC_STOP}, {"BrowserRefresh", SDL_SCANCODE_AC_REFRESH},
    {"BrowserFavorites", SDL_SCANCODE_AC_BOOKMARKS},
};

// The words that may stand before a colon in the page's table. The first four are the states
// PageState returns; altcode marks a key that, held with Alt, types a character by its code.
const std::set<std::string> kStates = {"alone", "shift", "ctrl", "alt", "altcode"};

// Each code the page names, with the states that end the effect.
std::map<std::string, std::set<std::string>> PageKeystrokes() {
  // A line holds states, a colon and codes: "alone shift: KeyA KeyB" would give both codes the set
  // {alone, shift}. Empty lines and lines starting with # are passed over.
  std::ifstream in(MASK13_WEB_KEYSTROKES);
  // EXPECT and not ASSERT, because GoogleTest's fatal checks can only be used in functions that
  // return void. An unreadable file therefore yields an empty table, which the caller has to look
  // out for.
  EXPECT_TRUE(in) << "cannot read " << MASK13_WEB_KEYSTROKES;
  std::map<std::string, std::set<std::string>> table;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << line;
    // Without this the line would be read twice over: substr(0, npos) is the whole line, and npos
    // + 1 wraps to 0, so its words would count as states and as codes.
    if (colon == std::string::npos) continue;
    std::set<std::string> states;
    std::istringstream stateWords(line.substr(0, colon)), codes(line.substr(colon + 1));
    for (std::string state; stateWords >> state;) {
      // An unknown word is reported but still stored; it matches no state the tests ask for.
      EXPECT_EQ(kStates.count(state), 1u) << state << " is no state";
      states.insert(state);
    }
    for (std::string code; codes >> code;) {
      // A code belongs on one line only, with all its states, since a second mention replaces the
      // first one's set.
      EXPECT_EQ(table.count(code), 0u) << code << " twice";
      table[code] = states;
    }
  }
  return table;
}

TEST(WebKeys, ThePageNamesOnlyKeysThatExist) {
  // Backslash must be found twice, once for each of its two keys, and every other code once; the
  // bool adds the extra 1.
  for (const auto& [code, states] : PageKeystrokes())
    EXPECT_EQ(kCodes.count(code), 1u + (code == "Backslash")) << code << " is no KeyboardEvent.code";
}

// The state the page reads from a key event, as index.html's keyState does:
// Alt over Ctrl over Shift; on the keypad Num Lock turns Shift round.
std::string PageState(const std::string& code, uint16_t mod) {
  // The order of the tests is the precedence: Ctrl+Alt is "alt" and Ctrl+Shift is "ctrl". KMOD_ALT
  // covers both Alt keys, so AltGr counts as Alt.
  if (mod & KMOD_ALT) return "alt";
  if (mod & KMOD_CTRL) return "ctrl";
  // rfind with position 0 can only match at the start, so this asks whether the code begins with
  // "Numpad". The Num Lock key's own code, "NumLock", does not.
  const bool numLock = code.rfind("Numpad", 0) == 0 && (mod & KMOD_NUM);
  // Shift and Num Lock cancel out on the keypad: Numpad7 with Num Lock alone is "shift", and with
  // both it is "alone". For KeyA, Num Lock changes nothing.
  return bool(mod & KMOD_SHIFT) != numLock ? "shift" : "alone";
}

TEST(WebKeys, EachKeyEndsTheEffectOnThePageAsOnTheDesktop) {
  const auto page = PageKeystrokes();
  // An empty table means the file was not read; stopping here spares a failure for every key that
  // ends the effect.
  ASSERT_FALSE(page.empty());
  // Chosen to reach every branch of PageState and its precedence: each modifier alone, pairs in
  // which one must win, and Num Lock alone, with Shift and with Ctrl. Left and right keys are
  // mixed, as in left Ctrl with right Shift.
  const std::vector<std::pair<const char*, uint16_t>> mods = {
      {"alone", KMOD_NONE},        {"Shift", KMOD_LSHIFT},     {"Ctrl", KMOD_LCTRL},
      {"Ctrl+Shift", KMOD_LCTRL | KMOD_RSHIFT}, {"Alt", KMOD_LALT}, {"Ctrl+Alt", KMOD_LCTRL | KMOD_LALT},
      {"AltGr", KMOD_RALT},        {"Num Lock", KMOD_NUM},     {"Shift with Num Lock", KMOD_NUM | KMOD_LSHIFT},
      {"Ctrl with Num Lock", KMOD_NUM | KMOD_LCTRL},
  };
  // Backslash comes up once for each of its scan codes, so its one entry in the page's table has
  // to agree with the desktop for both keys.
  for (const auto& [code, scancode] : kCodes)
    for (const auto& [modName, mod] : mods) {
      const auto found = page.find(code);
      // Stands in for a code the page does not list, which ends nothing in any state. It is a
      // named object because states below is a reference and would otherwise need a set to refer
      // to.
      const std::set<std::string> none;
      const std::set<std::string>& states = found == page.end() ? none : found->second;
      const std::string state = PageState(code, mod);
      const desktop::KeyPress desktop = desktop::ClassifyKeyDown(scancode, mod, false);
      // Compares two yes-or-no answers, so it fails both when the page ends the effect and the
      // desktop does not, and the other way round.
      EXPECT_EQ(states.count(state) == 1, desktop == desktop::KeyPress::kKeystroke)
          << code << " (" << SDL_GetScancodeName(scancode) << "), " << modName;
      // A key the desktop reports as kAltDigit must be listed under altcode but not under alt: the
      // check above already demands that alt is absent, because kAltDigit is not kKeystroke.
      EXPECT_EQ(state == "alt" && states.count("altcode") == 1, desktop == desktop::KeyPress::kAltDigit)
          << code << ", " << modName << ": a character typed by its code";
    }
}

// The five keystrokes that only an enhanced keyboard makes, which the DOS
// build never sees, end nothing on the page either.
TEST(WebKeys, TheEnhancedKeyboardsOwnKeystrokesEndNothing) {
  const auto page = PageKeystrokes();
  // Each pair is a key and the one state in which it must do nothing. The same key may still end
  // the effect in another state.
  for (const auto& [code, state] : std::vector<std::pair<std::string, std::string>>{
           {"F11", "alone"}, {"F12", "alone"}, {"ArrowUp", "ctrl"}, {"Tab", "ctrl"}, {"Backspace", "alt"}}) {
    const auto found = page.find(code);
    // Passes when the code is not listed at all, and also when it is listed without this state.
    EXPECT_TRUE(found == page.end() || found->second.count(state) == 0) << code << " " << state;
  }
}

// No key that ends the desktop programs is missing from the list above, so
// none can be missing from the page's table unnoticed.
TEST(WebKeys, EveryDesktopKeystrokeHasABrowserName) {
  // Collects the scan codes, not the names, so both of Backslash's keys count as named.
  std::set<int> named;
  for (const auto& entry : kCodes) named.insert(entry.second);
  // Walks every number SDL reserves for scan codes, not just those in kCodes, since the aim is to
  // find keys that kCodes lacks.
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k)
    for (uint16_t mod : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_NUM}) {
      // One modifier at a time is tried here, because the question is only whether the key ever
      // ends the effect or types a digit of a character code, not in which state.
      const desktop::KeyPress press = desktop::ClassifyKeyDown(SDL_Scancode(k), mod, false);
      if (press == desktop::KeyPress::kKeystroke || press == desktop::KeyPress::kAltDigit) {
        // The number is printed beside the name because SDL gives an empty name to scan codes it
        // has none for.
        EXPECT_EQ(named.count(k), 1u) << SDL_GetScancodeName(SDL_Scancode(k)) << " (" << k << ") has no code";
      }
    }
}

}  // namespace
}  // namespace mask13
