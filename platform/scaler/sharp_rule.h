// The rule by which the 320 x 200 mode 13h picture appears on a modern
// display: its 4:3 shape, its place in an area of any size, and which frame
// pixels each output pixel shows. Freestanding (no C or C++ library), so
// that the desktop's scaler and the web module share it.
#pragma once
#include <stdint.h>

namespace mask13::scaler {

// A VGA monitor draws the 200 lines over the height that 240 square-pixel
// lines would fill: the picture is 4:3 and its pixels are 1.2 times taller
// than wide.
inline constexpr int kAspectWidth = 320, kAspectHeight = 240;

struct Rect {
  int x, y, w, h;
};

// The picture's 4:3 area in a drawable area of outW x outH pixels: as large
// as fits, centred; the rest is black.
Rect Fit(int outW, int outH);

// The sharp scale along one axis, from `from` frame pixels to `to` output
// pixels, into source[0..to) and weight[0..to). Each frame pixel covers
// exactly to / from output pixels: those it covers whole show its colour,
// and an output pixel that an edge between two frame pixels crosses shows
// each in the share it covers. So no frame pixel comes out wider than
// another, and each edge blends at most one output pixel. Output pixel i
// shows frame pixel source[i] where weight[i] is 256, otherwise
// weight[i] / 256 of it and the rest of frame pixel source[i] + 1. An output
// smaller than the frame takes the frame pixel at each output pixel's centre.
void MapAxis(int from, int to, int16_t* source, uint16_t* weight);

}  // namespace mask13::scaler
