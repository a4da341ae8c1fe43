#include "platform/desktop/keys.h"

namespace mask13::desktop {
namespace {

// The keys of a PC's 102-key keyboard (and a Mac's keypad =) for which the
// BIOS stores a character or a scan code.
bool TypesKeystroke(SDL_Scancode key) {
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_0) return true;        // letters, digits
  if (key >= SDL_SCANCODE_RETURN && key <= SDL_SCANCODE_SLASH) return true; // Enter .. slash
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12) return true;
  if (key >= SDL_SCANCODE_INSERT && key <= SDL_SCANCODE_UP) return true;   // editing block, arrows
  if (key >= SDL_SCANCODE_KP_DIVIDE && key <= SDL_SCANCODE_KP_PERIOD) return true;
  return key == SDL_SCANCODE_NONUSBACKSLASH || key == SDL_SCANCODE_KP_EQUALS;
}

}  // namespace

KeyPress ClassifyKeyDown(SDL_Scancode key, uint16_t mod, bool repeat) {
  const bool alt = mod & KMOD_ALT;
  if (key == SDL_SCANCODE_RETURN && alt && !(mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)))
    return repeat ? KeyPress::kIgnored : KeyPress::kToggleFullscreen;
  // Ctrl+Break: the BIOS puts a zero keystroke into the buffer.
  if (key == SDL_SCANCODE_PAUSE && (mod & KMOD_CTRL)) return KeyPress::kKeystroke;
  return TypesKeystroke(key) ? KeyPress::kKeystroke : KeyPress::kIgnored;
}

}  // namespace mask13::desktop
