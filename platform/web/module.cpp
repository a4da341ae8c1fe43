// What the page calls: the programs by number, the driver's three states,
// the keyboard, and where the screen, the palette, the picture and the text
// are in the module's memory. The page owns the loop and the clock; the
// start-up order, the frame and the shut-down are the driver's.
#include "engine/driver.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "platform/web/machine.h"
#include "programs/programs.h"

#define MASK13_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

const mask13::ProgramDesc* running;  // between a start that succeeded and its end
uint32_t picture[mask13::kFrameBytes];

const mask13::ProgramDesc& Running() {
  if (!running) __builtin_trap();  // a frame or an end with no program started
  return *running;
}

}  // namespace

// The name of program number i (0: envface, 1: litface, 2: depthface), or 0 past the last.
MASK13_EXPORT("program_name") const char* ProgramName(int32_t i) {
  return i >= 0 && i < mask13::kProgramCount ? mask13::kPrograms[i]->name : nullptr;
}

// The machine at power-on, then the program's start-up. 0 when it was refused;
// line() then says why.
MASK13_EXPORT("start") int32_t Start(int32_t i) {
  if (i < 0 || i >= mask13::kProgramCount) __builtin_trap();
  mask13::web::Reset();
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

// A keystroke into the keyboard buffer.
MASK13_EXPORT("press") void Press() { mask13::web::PressKey(); }

// The shut-down: text mode, the emptied buffer, the exit text into text().
MASK13_EXPORT("end") void End() {
  mask13::EndProgram(Running());
  running = nullptr;
}

MASK13_EXPORT("screen") const uint8_t* Screen() { return mask13::web::Screen(); }
MASK13_EXPORT("dac") const uint8_t* Dac() { return mask13::web::Dac(); }
MASK13_EXPORT("text") const char* Text() { return mask13::web::Text(); }
MASK13_EXPORT("text_length") int32_t TextLength() { return mask13::web::TextLength(); }
MASK13_EXPORT("line") const char* Line() { return mask13::web::Line(); }

// The screen as a monitor shows it: 64,000 pixels of red, green, blue and an
// opaque alpha byte, in that order, the 6-bit DAC values widened to 8 bits.
MASK13_EXPORT("picture") const uint32_t* Picture() {
  const uint8_t* dac = mask13::web::Dac();
  uint32_t colour[mask13::kPaletteEntries];
  for (int i = 0; i < mask13::kPaletteEntries; ++i)
    colour[i] = 0xFF000000u | uint32_t(mask13::Widen6(dac[3 * i + 2])) << 16 |
                uint32_t(mask13::Widen6(dac[3 * i + 1])) << 8 | mask13::Widen6(dac[3 * i]);
  const uint8_t* screen = mask13::web::Screen();
  for (int i = 0; i < mask13::kFrameBytes; ++i) picture[i] = colour[screen[i]];
  return picture;
}
