// The display: the back buffer the frame is drawn in, and its way to the
// screen at A000h, in step with the vertical retrace.
#pragma once
#include <stdint.h>

#include "engine/frame.h"
#include "engine/platform.h"

namespace mask13 {

extern uint16_t backBuffer;  // segment of the back-buffer block, stored once at start-up

// Returns at the end of a vertical retrace (at the end of this one if called during it).
void WaitRetrace();
// Copies the back buffer to the screen at A000h.
void ShowFrame();

}  // namespace mask13
