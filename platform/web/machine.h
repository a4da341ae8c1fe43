// The PC as the web page provides it: conventional memory from a static
// arena, the VGA DAC and the mode 13h screen, a keyboard buffer that the page
// fills, and the console as two text buffers that the page reads. The page
// paces the effect, so the retrace is over as soon as it is asked about.
#pragma once
#include <stdint.h>

namespace mask13::web {

inline constexpr int kTextBytes = 1024;  // standard output: the exit text, code page 437
inline constexpr int kLineBytes = 160;   // standard error: one line

// Power-on: every block free, the DAC and the screen black, text mode, no
// keystroke waiting, no text written.
void Reset();

// A keystroke into the BIOS keyboard buffer (a key or a click on the page).
void PressKey();

const uint8_t* Screen();  // 64,000 palette indices, as at A000h
const uint8_t* Dac();     // 256 entries of 6-bit red, green, blue
uint8_t VideoMode();

// What the program has written, code page 437: standard output and its
// length, and standard error as one NUL-terminated line.
const char* Text();
int TextLength();
const char* Line();

bool Terminated();
uint8_t ExitStatus();

}  // namespace mask13::web
