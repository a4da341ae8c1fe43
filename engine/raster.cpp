#include "engine/raster.h"

#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/forms.h"
#include "engine/wide.h"

namespace mask13 {

ShadedRaster shadedRaster;

namespace {

// Exchanges two whole vertices when the first y is greater than or equal to the
// second: equal y values are exchanged too.
void SortPair(int32_t& xa, int32_t& ya, int32_t& sa, int32_t& xb, int32_t& yb, int32_t& sb) {
  // All bits set when the pair is exchanged: the exchange by masks takes no
  // branch on y, whose order from one triangle to the next is anyone's guess.
  const int32_t exchange = -int32_t(ya >= yb);
  int32_t t = (xa ^ xb) & exchange; xa ^= t; xb ^= t;
  t = (ya ^ yb) & exchange; ya ^= t; yb ^= t;
  t = (sa ^ sb) & exchange; sa ^= t; sb ^= t;
}

}  // namespace

// The inputs held to 16 bits, the limits tested, the back buffer bound and
// the vertices sorted by y; both walks start from here.
static void PrepareShadedTriangle() {
  ShadedRaster& r = shadedRaster;
  r.x0 = ZeroExtend16(r.x0); r.y0 = ZeroExtend16(r.y0); r.shade0 = ZeroExtend16(r.shade0);
  r.x1 = ZeroExtend16(r.x1); r.y1 = ZeroExtend16(r.y1); r.shade1 = ZeroExtend16(r.shade1);
  r.x2 = ZeroExtend16(r.x2); r.y2 = ZeroExtend16(r.y2); r.shade2 = ZeroExtend16(r.shade2);
  r.clipped = !InsideRasterLimits(r.x0, r.y0, r.x1, r.y1, r.x2, r.y2);
  r.target = platform::BindDst(backBuffer);

  SortPair(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);
  SortPair(r.x1, r.y1, r.shade1, r.x2, r.y2, r.shade2);
  SortPair(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);
}

// Every working value in its field and one DrawShadedSpan per row.
static void WalkShadedTriangleByFields() {
  ShadedRaster& r = shadedRaster;
  r.xStep01 = EdgeStep(Fix8(r.x0), Fix8(r.x1), r.y1 - r.y0);
  r.shadeStep01 = EdgeStep(Fix9(r.shade0), Fix9(r.shade1), r.y1 - r.y0);
  r.xStep02 = EdgeStep(Fix8(r.x0), Fix8(r.x2), r.y2 - r.y0);
  r.shadeStep02 = EdgeStep(Fix9(r.shade0), Fix9(r.shade2), r.y2 - r.y0);
  r.xStep12 = EdgeStep(Fix8(r.x1), Fix8(r.x2), r.y2 - r.y1);
  r.shadeStep12 = EdgeStep(Fix9(r.shade1), Fix9(r.shade2), r.y2 - r.y1);

  r.xEdge01 = r.xEdge02 = Fix8(r.x0);
  r.xEdge12 = Fix8(r.x1);
  r.shadeShort = r.shadeLong = Fix9(r.shade0);
  r.row = r.y0;

  // Edges are stepped before each row is filled, so row y0 takes the values one row down.
  while (r.row != r.y1) {
    r.xEdge01 += r.xStep01;
    r.xEdge02 += r.xStep02;
    r.shadeShort += r.shadeStep01;
    r.shadeLong += r.shadeStep02;
    r.spanXStart = r.xEdge01;
    r.spanXEnd = r.xEdge02;
    r.spanShadeStart = r.shadeShort;
    r.spanShadeEnd = r.shadeLong;
    DrawShadedSpan();
    ++r.row;
  }
  r.shadeShort = Fix9(r.shade1);
  while (r.row != r.y2) {
    r.xEdge12 += r.xStep12;
    r.xEdge02 += r.xStep02;
    r.shadeShort += r.shadeStep12;
    r.shadeLong += r.shadeStep02;
    r.spanXStart = r.xEdge12;
    r.spanXEnd = r.xEdge02;
    r.spanShadeStart = r.shadeShort;
    r.spanShadeEnd = r.shadeLong;
    DrawShadedSpan();
    ++r.row;
  }
}


#if MASK13_FAST_FORMS
namespace {

// DrawShadedSpan for a triangle inside the raster limits, on values in registers.
inline void ShadeSpan([[maybe_unused]] FarDst frameEnd, FarDst line, int32_t xStart, int32_t shadeStart, int32_t xEnd,
                      int32_t shadeEnd) {
  int32_t n = Sar32(xEnd - xStart, 8);
  if (n == 0) return;
  if (n < 0) {
    const int32_t x = xStart; xStart = xEnd; xEnd = x;
    const int32_t s = shadeStart; shadeStart = shadeEnd; shadeEnd = s;
    n = -n;
  }
  int32_t count = n + 2;
  const int32_t step = DivSmall(shadeEnd - shadeStart, count);
  uint8_t MASK13_SEG_DST* out = line + FirstColumn(xStart);
  int32_t shade = shadeStart;
#if MASK13_WIDE_FORMS
  // Byte k of the span is the low byte of (shadeStart + k x step) >> 9, as the
  // loop's running sum gives it; a chunk never reaches past the frame.
  if (out + count <= frameEnd - 16) {
    wide::Runs16 runs = wide::StartRuns16(shade, step);
    for (; count > 16; count -= 16, out += 16, wide::NextRuns16(runs))
      wide::Store16(out, wide::Bytes16<9>(runs));
    wide::StoreFirst16(out, wide::Bytes16<9>(runs), count);
    return;
  }
#endif
  for (int32_t k = count; k > 0; --k) {
    *out++ = uint8_t(Sar32(shade, 9));
    shade += step;
  }
}

// The walk of WalkShadedTriangleByFields for a triangle inside the raster
// limits, which needs no clipping: the same edge values row by row, kept in
// registers instead of the working fields (a byte store may alias any field,
// so the fields would go back to memory every pixel) and the span drawn in
// place instead of through a call. xShort and shadeShort are edge 0-1 in the
// upper part and edge 1-2 in the lower part. Only the back buffer changes.
void WalkShadedTriangle() {
  const ShadedRaster& r = shadedRaster;
  const int32_t h01 = r.y1 - r.y0, h02 = r.y2 - r.y0, h12 = r.y2 - r.y1;
  const int32_t xStep01 = EdgeStepSmall(Fix8(r.x0), Fix8(r.x1), h01);
  const int32_t shadeStep01 = EdgeStepSmall(Fix9(r.shade0), Fix9(r.shade1), h01);
  const int32_t xStep02 = EdgeStepSmall(Fix8(r.x0), Fix8(r.x2), h02);
  const int32_t shadeStep02 = EdgeStepSmall(Fix9(r.shade0), Fix9(r.shade2), h02);
  const int32_t xStep12 = EdgeStepSmall(Fix8(r.x1), Fix8(r.x2), h12);
  const int32_t shadeStep12 = EdgeStepSmall(Fix9(r.shade1), Fix9(r.shade2), h12);

  int32_t xShort = Fix8(r.x0), xLong = Fix8(r.x0);
  int32_t shadeShort = Fix9(r.shade0), shadeLong = Fix9(r.shade0);
  FarDst line = r.target + RowOffset(r.y0);
  const FarDst frameEnd = r.target + kFrameBytes;
  for (int32_t rows = h01; rows > 0; --rows, line += kFrameWidth) {
    xShort += xStep01;
    xLong += xStep02;
    shadeShort += shadeStep01;
    shadeLong += shadeStep02;
    ShadeSpan(frameEnd, line, xShort, shadeShort, xLong, shadeLong);
  }
  xShort = Fix8(r.x1);
  shadeShort = Fix9(r.shade1);
  for (int32_t rows = h12; rows > 0; --rows, line += kFrameWidth) {
    xShort += xStep12;
    xLong += xStep02;
    shadeShort += shadeStep12;
    shadeLong += shadeStep02;
    ShadeSpan(frameEnd, line, xShort, shadeShort, xLong, shadeLong);
  }
}

}  // namespace
#endif

void DrawShadedTriangle() {
  PrepareShadedTriangle();
#if MASK13_FAST_FORMS
  if (!shadedRaster.clipped) return WalkShadedTriangle();
#endif
  WalkShadedTriangleByFields();
}

void DrawShadedTriangleByFields() {
  PrepareShadedTriangle();
  WalkShadedTriangleByFields();
}

void DrawShadedSpan() {
  ShadedRaster& r = shadedRaster;
  int32_t n = Sar32(r.spanXEnd - r.spanXStart, 8);
  if (n == 0) return;  // the end lies 0 to 255/256 of a pixel right of the start
  if (n < 0) {
    int32_t t = r.spanXStart; r.spanXStart = r.spanXEnd; r.spanXEnd = t;
    t = r.spanShadeStart; r.spanShadeStart = r.spanShadeEnd; r.spanShadeEnd = t;
    n = -n;
  }
  const int32_t count = n + 2;  // one more column on each side than the distance gives
  const int32_t step = DivTrunc(r.spanShadeEnd - r.spanShadeStart, count);
  const int32_t first = FirstColumn(r.spanXStart);
  int32_t begin = 0, end = count;
  if (r.clipped) {
    const SpanClip clip = ClipSpan(r.row, first, count);
    begin = clip.begin;
    end = clip.end;
    if (begin == end) return;
  }
  // Inside the limits the span lies within its row; outside them the clip above keeps it there.
  uint8_t MASK13_SEG_DST* out = r.target + (RowOffset(r.row) + first + begin);
  int32_t shade = r.spanShadeStart + begin * step;
  for (int32_t k = end - begin; k > 0; --k) {
    *out++ = uint8_t(Sar32(shade, 9));
    shade += step;
  }
}

}  // namespace mask13

#include "engine/scene.h"

namespace mask13 {

void DrawShadedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ShadedRaster& r = shadedRaster;
  // Each 16-bit field is widened with a zero upper half.
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.shade0 = a.attr1;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.shade1 = b.attr1;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.shade2 = c.attr1;
  DrawShadedTriangle();
}

}  // namespace mask13
