// The picture: the 320 x 200 Frame layout, the palette, the retrace wait and
// the transfer of the finished back buffer to the screen.
#pragma once
#include <stdint.h>

#include "engine/frame.h"
#include "engine/platform.h"

namespace mask13 {


extern uint16_t backBuffer;  // segment of the back-buffer block, stored once at start-up

// Loads entries 1..255 of the DAC; entry 0 stays black from the mode switch.
void SetPalette();
// Returns at the end of a vertical retrace (at the end of this one if called during it).
void WaitRetrace();
// Copies the back buffer to the screen at A000h.
void ShowFrame();

// Moves count 32-bit words from src to dst in ascending address order, so an
// overlapping move toward lower addresses reads every word before overwriting it.
void MoveDwords(FarDst dst, FarSrc src, uint16_t count);

}  // namespace mask13
