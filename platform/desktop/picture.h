// How the 320 x 200 mode 13h picture appears on a modern display: its colours
// in 8 bits, its 4:3 shape, and its place in a window of any size.
#pragma once
#include <stdint.h>

#include "engine/frame.h"

namespace mask13::desktop {

// A VGA monitor draws the 200 lines over the height that 240 square-pixel
// lines would fill: the picture is 4:3 and its pixels are 1.2 times taller
// than wide.
inline constexpr int kAspectWidth = 320, kAspectHeight = 240;


// The screen through the DAC (768 bytes of 6-bit red, green, blue) as
// 0x00RRGGBB words, 320 per row.
void ToXrgb(const uint8_t* screen, const uint8_t* dac, uint32_t* out);

struct Rect {
  int x, y, w, h;
};

// Where and how a frame goes into a drawable area of outW x outH pixels.
struct Layout {
  Rect picture;          // the 4:3 area, centred; the rest is black
  int stretchX, stretchY;  // whole-number nearest-neighbour pre-scale of the frame
};

// The pre-scale makes every frame pixel a block of stretchX x stretchY, at
// least as large as it appears on the output, so the smooth scale that
// follows only shrinks: it blends at most one output pixel at each block's
// edge and no column or row comes out wider than another. maxTexture caps the
// pre-scaled size at what the renderer can hold.
Layout Fit(int outW, int outH, int maxTexture);

// The first window: the largest whole multiple of 320 x 240 that fits in
// nine tenths of the display's usable area, leaving room for the window's
// frame and the desktop's panels; never less than one.
int InitialScale(int usableW, int usableH);

}  // namespace mask13::desktop
