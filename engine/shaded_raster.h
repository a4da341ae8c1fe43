// Gouraud-shaded triangles: a shade per vertex, interpolated down the edges
// and along each row, written as the palette index of every pixel.
#pragma once
#include <stdint.h>

#include "engine/platform.h"
#include "engine/triangle_walk.h"  // the raster limits

namespace mask13 {

// x on edges and spans carries 8 fraction bits (256 is one pixel); shades 9 (512 is one step).
struct ShadedRaster {
  // Triangle set-up, written by the draw loop before every call: whole pixels and shades.
  int32_t x0, y0, x1, y1, x2, y2;
  int32_t shade0, shade1, shade2;
  // The working fields, in the record's order. Only the literal form beside
  // the tests (tests/oracle) steps through them; DrawShadedTriangle keeps the
  // walk in registers (a byte store may alias any field, so fields would go
  // back to memory every pixel) and never writes them.
  int32_t shadeStep01, shadeStep02, shadeStep12;  // per row, 9 fraction bits
  int32_t xStep01, xStep02, xStep12;              // per row, 8 fraction bits
  int32_t shadeShort;  // edge 0-1 in the upper part, edge 1-2 in the lower part
  int32_t shadeLong;   // edge 0-2
  int32_t spanShadeStart, spanShadeEnd;
  int32_t xEdge01, xEdge02, xEdge12;
  int32_t row;
  int32_t spanXStart, spanXEnd;
  // Set by DrawShadedTriangle: the bound back buffer.
  FarDst target;
};

extern ShadedRaster shadedRaster;

// Sorts the vertices by y (equal y exchanged too), sets up the edges and
// fills rows y0..y2-1 of the back buffer.
void DrawShadedTriangle();

// How a span's pixels are made: the whole part of the shade (9 fraction bits)
// at each column as its palette index. fill(out, count, shade, step) writes
// count pixels from out, shade[0] at the first and stepping by step[0].
struct ShadeFill {
  void operator()(uint8_t MASK13_SEG_DST* out, int32_t count, const int32_t* shade,
                  const int32_t* step) const;
};
#if defined(__SSE2__)
// The same bytes made 16 at a time in integer vector registers, on hosts that
// have them: DrawFaces takes about 1.4 times as long with ShadeFill
// (docs/bench.md). frameEnd is the end of the bound back buffer's frame.
struct WideShadeFill {
  uint8_t* frameEnd;
  void operator()(uint8_t* out, int32_t count, const int32_t* shade, const int32_t* step) const;
};
#endif
// DrawShadedTriangle with a fill of the caller's choice: the benchmark
// measures the two fills side by side with ShadeFill.
template <class Fill>
void DrawShadedTriangleWith(const Fill& fill);

struct ScreenVertex;
// DrawFaces' step for litface and depthface: corners a, b, c become vertices
// 0, 1, 2 with attr1 as their shade, then the triangle is drawn.
void DrawShadedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
}  // namespace mask13
