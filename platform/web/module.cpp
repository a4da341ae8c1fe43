// What the page calls: the programs by number, the driver's three states,
// the BIOS keyboard, and where the screen, the palette, the picture and the
// text are in the module's memory; and the PC's facts that the page needs
// (its character set, its frame rate), and the sharp 4:3 rule by which the
// page scales the picture, as the desktop's window does. The page owns the loop and the clock;
// the start-up order, the frame and the shut-down are the driver's, the
// keys' meaning the BIOS keyboard's.
#include "engine/driver.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/cp437.h"
#include "platform/pc/pc.h"
#include "platform/pc/vga_timing.h"
#include "platform/scaler/sharp_rule.h"
#include "programs/programs.h"

#define MASK13_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

const mask13::ProgramDesc* running;  // between a start that succeeded and its end
mask13::pc::BiosKeyboard keyboard;
uint32_t picture[mask13::kFrameBytes];
// The pixels of each row that the last picture() changed: x0, x1 (end excluded; x0 = x1 when none did).
uint16_t changed[2 * mask13::kFrameHeight];
mask13::scaler::Rect fitted;
// The longest axis map_axis() writes: the widest canvas a browser makes.
constexpr int32_t kMostOutput = 32767;
int16_t axis[2 * kMostOutput];  // source[to], then weight[to]

const mask13::ProgramDesc& Running() {
  if (!running) __builtin_trap();  // a frame or an end with no program started
  return *running;
}

}  // namespace

// The name of program number i (0: envface, 1: litface, 2: depthface), or 0 past the last.
MASK13_EXPORT("program_name") const char* ProgramName(int32_t i) {
  return i >= 0 && i < mask13::kProgramCount ? mask13::kPrograms[i]->name : nullptr;
}

// The PC at power-on, then the program's start-up. 0 when it was refused;
// line() then says why.
MASK13_EXPORT("start") int32_t Start(int32_t i) {
  if (i < 0 || i >= mask13::kProgramCount) __builtin_trap();
  mask13::pc::PowerOn();
  running = nullptr;
  if (!mask13::StartProgram(*mask13::kPrograms[i])) return 0;
  running = mask13::kPrograms[i];
  return 1;
}

// One pass of the frame loop, then the key test: 1 when a keystroke waits and
// the program is to end.
MASK13_EXPORT("frame") int32_t Frame() {
  mask13::RunFrame(Running());
  return mask13::platform::KeyWaiting();
}

// The BIOS keyboard is the page's: it answers for each key at once, so that
// the page keeps or drops the key's meaning in the browser, and the page
// hands each keystroke to the effect as press(). Nothing here goes into the
// keyboard buffer.
//
// A key going down: its scan code (set 1), 1 in `extended` for an E0 key,
// the modifiers held (bios_keyboard.h) and 1 for the keyboard's auto-repeat.
// Returns what the BIOS made of it (KeyPress: 2 a keystroke that ends the
// effect, 3 part of a character typed by its code, 4 the host's fullscreen
// key; 0 nothing). The page holds no pause and saves no frame: those presses
// change nothing here.
MASK13_EXPORT("key_down") int32_t KeyDown(int32_t scan, int32_t extended, int32_t modifiers, int32_t repeat) {
  mask13::pc::KeyInput input;
  return int32_t(keyboard.Down({uint8_t(scan), extended != 0}, uint8_t(modifiers), repeat != 0, input));
}

// A key going up, with the modifiers still held: 2 (a keystroke) where it
// was Alt's, once no Alt is held, and ended a character typed by its code;
// otherwise 0.
MASK13_EXPORT("key_up") int32_t KeyUp(int32_t scan, int32_t extended, int32_t modifiers) {
  mask13::pc::KeyInput input;
  keyboard.Up({uint8_t(scan), extended != 0}, uint8_t(modifiers), input);
  return int32_t(input.keystrokes ? mask13::pc::KeyPress::kKeystroke : mask13::pc::KeyPress::kIgnored);
}

// A click or a tap, or a keystroke the page's keyboard found: a keystroke into the keyboard buffer.
MASK13_EXPORT("press") void Press() { mask13::pc::StoreKeystroke(); }

// The shut-down: text mode, the emptied buffer, the exit text into text().
MASK13_EXPORT("end") void End() {
  mask13::EndProgram(Running());
  running = nullptr;
}

MASK13_EXPORT("screen") const uint8_t* Screen() { return mask13::pc::Screen(); }
MASK13_EXPORT("dac") const uint8_t* Dac() { return mask13::pc::Dac(); }
MASK13_EXPORT("text") const char* Text() { return mask13::pc::Text(); }
MASK13_EXPORT("text_length") int32_t TextLength() { return mask13::pc::TextLength(); }
MASK13_EXPORT("line") const char* Line() { return mask13::pc::ErrorLine(); }

// Character c of code page 437 as a Unicode code point.
MASK13_EXPORT("cp437") int32_t Cp437(int32_t c) { return mask13::pc::Cp437ToUnicode(uint8_t(c)); }

// Mode 13h's timing: frame n is due n x dots_per_frame() / dots_per_ms() ms after the first.
MASK13_EXPORT("dots_per_ms") int32_t DotsPerMs() { return int32_t(mask13::pc::kDotClockHz / 1000); }
MASK13_EXPORT("dots_per_frame") int32_t DotsPerFrame() { return int32_t(mask13::pc::kDotsPerFrame); }

// The screen as a monitor shows it: 64,000 pixels of red, green, blue and an
// opaque alpha byte, in that order, the 6-bit DAC values widened to 8 bits;
// changed() then holds, for each row, the span around the pixels that differ
// from the picture before (the first picture differs in all).
MASK13_EXPORT("picture") const uint32_t* Picture() {
  const uint8_t* dac = mask13::pc::Dac();
  uint32_t colour[mask13::kPaletteEntries];
  for (int i = 0; i < mask13::kPaletteEntries; ++i)
    colour[i] = 0xFF000000u | uint32_t(mask13::Widen6(dac[3 * i + 2])) << 16 |
                uint32_t(mask13::Widen6(dac[3 * i + 1])) << 8 | mask13::Widen6(dac[3 * i]);
  const uint8_t* screen = mask13::pc::Screen();
  for (uint16_t y = 0, i = 0; y < mask13::kFrameHeight; ++y) {
    uint16_t x0 = 0, x1 = 0;
    for (uint16_t x = 0; x < mask13::kFrameWidth; ++x, ++i) {
      const uint32_t c = colour[screen[i]];
      if (c == picture[i]) continue;
      picture[i] = c;
      if (x1 == 0) x0 = x;
      x1 = uint16_t(x + 1);
    }
    changed[2 * y] = x0, changed[2 * y + 1] = x1;
  }
  return picture;
}
MASK13_EXPORT("changed") const uint16_t* Changed() { return changed; }

// Where the picture goes in a drawable area of w x h device pixels: x, y, w, h.
MASK13_EXPORT("fit") const mask13::scaler::Rect* FitPicture(int32_t w, int32_t h) {
  fitted = mask13::scaler::Fit(w, h);
  return &fitted;
}

// The sharp scale from `from` frame pixels to `to` output pixels: `to` frame
// pixels (int16), then `to` weights (uint16, 256 for one frame pixel whole,
// otherwise that share of it and the rest of the next); 0 when either length
// is out of range.
MASK13_EXPORT("map_axis") const int16_t* ScaleAxis(int32_t from, int32_t to) {
  if (from < 1 || from > mask13::kFrameWidth || to < 1 || to > kMostOutput) return nullptr;
  mask13::scaler::MapAxis(from, to, axis, reinterpret_cast<uint16_t*>(axis + to));
  return axis;
}
