// Gouraud-shaded triangles: a shade per vertex, interpolated down the edges
// and along each row, written as the palette index of every pixel.
#pragma once
#include <stdint.h>

#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/forms.h"
#include "engine/platform.h"

namespace mask13 {

// x on edges and spans carries 8 fraction bits (256 is one pixel); shades 9 (512 is one step).
struct ShadedRaster {
  // Triangle set-up, written by the draw loop before every call: whole pixels and shades.
  int32_t x0, y0, x1, y1, x2, y2;
  int32_t shade0, shade1, shade2;
  // Working fields, each set before it is read in every call.
  int32_t shadeStep01, shadeStep02, shadeStep12;  // per row, 9 fraction bits
  int32_t xStep01, xStep02, xStep12;              // per row, 8 fraction bits
  int32_t shadeShort;  // edge 0-1 in the upper part, edge 1-2 in the lower part
  int32_t shadeLong;   // edge 0-2
  int32_t spanShadeStart, spanShadeEnd;
  int32_t xEdge01, xEdge02, xEdge12;
  int32_t row;
  int32_t spanXStart, spanXEnd;
  // Set by DrawShadedTriangle for its spans: the bound back buffer, and whether
  // this triangle reaches outside the raster limits and its spans must be clipped.
  FarDst target;
  bool clipped;
};

extern ShadedRaster shadedRaster;

// Vertices inside these limits are drawn exactly; every byte lands inside its
// row of the frame. Outside them the rasterizer clips each span to the frame.
inline constexpr int32_t kRasterMinX = 1, kRasterMaxX = 318;
inline constexpr int32_t kRasterMinY = 0, kRasterMaxY = 200;

// Sorts the vertices by y, sets up the edges and fills rows y0..y2-1 of the back buffer.
void DrawShadedTriangle();
// The same triangle walked with every working value in its field and one
// DrawShadedSpan per row. DrawShadedTriangle walks a triangle inside the limits
// in registers instead, which writes the same bytes, and clipped ones this
// way; builds with MASK13_LITERAL_FORMS walk every triangle this way.
void DrawShadedTriangleByFields();
// Fills one row between spanXStart and spanXEnd.
void DrawShadedSpan();

// Shared with the textured rasterizer.
inline constexpr int32_t Fix8(int32_t whole) { return whole * 256; }
inline constexpr int32_t Fix9(int32_t whole) { return whole * 512; }
// An edge's change per row; an edge of height 0 is never walked and gets 0.
inline constexpr int32_t EdgeStep(int32_t from, int32_t to, int32_t height) {
  return height == 0 ? 0 : DivTrunc(to - from, height);
}
#if MASK13_WIDE_FORMS
// Divisors of the triangles inside the limits: span counts up to 320 and edge
// heights up to 200. M[d] = ceil(2^34 / d) exceeds 2^34 / d by e / d with
// e < d, so |n| x M[d] / 2^34 falls short of the next whole quotient whenever
// |n| x e < 2^34, which holds for |n| < 2^25: the quotient truncated toward
// zero, as DivTrunc gives it.
inline constexpr int32_t kMaxSmallDivisor = 320;
struct SmallReciprocals {
  uint64_t m[kMaxSmallDivisor + 1];
};
inline constexpr SmallReciprocals MakeSmallReciprocals() {
  SmallReciprocals r{};
  for (int32_t d = 1; d <= kMaxSmallDivisor; ++d) r.m[d] = ((uint64_t(1) << 34) + uint64_t(d) - 1) / uint64_t(d);
  return r;
}
inline constexpr SmallReciprocals kSmallReciprocals = MakeSmallReciprocals();
// DivTrunc(n, d) for |n| < 2^25 and 1 <= d <= 320.
inline int32_t DivSmall(int32_t n, int32_t d) {
  const uint32_t sign = uint32_t(n >> 31);  // all bits set when n < 0
  const uint32_t magnitude = (uint32_t(n) ^ sign) - sign;
  const uint32_t q = uint32_t((uint64_t(magnitude) * kSmallReciprocals.m[d]) >> 34);
  return int32_t((q ^ sign) - sign);
}
// EdgeStep for heights up to 200 and |to - from| < 2^25.
inline int32_t EdgeStepSmall(int32_t from, int32_t to, int32_t height) {
  return height == 0 ? 0 : DivSmall(to - from, height);
}
#else
inline constexpr int32_t DivSmall(int32_t n, int32_t d) { return DivTrunc(n, d); }
inline constexpr int32_t EdgeStepSmall(int32_t from, int32_t to, int32_t height) {
  return EdgeStep(from, to, height);
}
#endif
// Whether all three vertices lie where the unclipped rasterizer is exact and safe.
inline constexpr bool InsideRasterLimits(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2) {
  return x0 >= kRasterMinX && x0 <= kRasterMaxX && x1 >= kRasterMinX && x1 <= kRasterMaxX &&
         x2 >= kRasterMinX && x2 <= kRasterMaxX && y0 >= kRasterMinY && y0 <= kRasterMaxY &&
         y1 >= kRasterMinY && y1 <= kRasterMaxY && y2 >= kRasterMinY && y2 <= kRasterMaxY;
}
// The inputs are 16-bit values zero-extended; whatever arrives is held to that.
inline constexpr int32_t ZeroExtend16(int32_t v) { return v & 0xFFFF; }
// Byte offset of a row: row x 256 + row x 64, no multiplication.
inline constexpr int32_t RowOffset(int32_t row) { return (row << 8) + (row << 6); }
// The span's first column holds the point 1/256 of a pixel left of its start.
inline constexpr int32_t FirstColumn(int32_t spanXStart) { return (spanXStart - 1) >> 8; }
// Columns of a span of count pixels from first that lie inside the frame: [begin, end) in k.
struct SpanClip {
  int32_t begin, end;
};
inline constexpr SpanClip ClipSpan(int32_t row, int32_t first, int32_t count) {
  if (row < 0 || row >= kFrameHeight) return {0, 0};
  const int32_t begin = first < 0 ? -first : 0;
  const int32_t end = first + count > kFrameWidth ? kFrameWidth - first : count;
  return {begin, end < begin ? begin : end};
}

}  // namespace mask13

namespace mask13 {
struct ScreenVertex;
// DrawFaces' step for litface and depthface: corners a, b, c become vertices
// 0, 1, 2 with attr1 as their shade, then the triangle is drawn.
void DrawShadedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
}  // namespace mask13
