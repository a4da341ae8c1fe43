#include "engine/raster.h"

#include "engine/display.h"
#include "engine/fixed.h"

namespace mask13 {

ShadedRaster shadedRaster;

namespace {

// Exchanges two whole vertices when the first y is greater than or equal to the
// second: equal y values are exchanged too.
void SortPair(int32_t& xa, int32_t& ya, int32_t& sa, int32_t& xb, int32_t& yb, int32_t& sb) {
  if (ya >= yb) {
    int32_t t = xa; xa = xb; xb = t;
    t = ya; ya = yb; yb = t;
    t = sa; sa = sb; sb = t;
  }
}

}  // namespace

void DrawShadedTriangle() {
  ShadedRaster& r = shadedRaster;
  r.x0 = ZeroExtend16(r.x0); r.y0 = ZeroExtend16(r.y0); r.shade0 = ZeroExtend16(r.shade0);
  r.x1 = ZeroExtend16(r.x1); r.y1 = ZeroExtend16(r.y1); r.shade1 = ZeroExtend16(r.shade1);
  r.x2 = ZeroExtend16(r.x2); r.y2 = ZeroExtend16(r.y2); r.shade2 = ZeroExtend16(r.shade2);
  r.clipped = !InsideRasterLimits(r.x0, r.y0, r.x1, r.y1, r.x2, r.y2);
  r.target = platform::BindDst(backBuffer);

  SortPair(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);
  SortPair(r.x1, r.y1, r.shade1, r.x2, r.y2, r.shade2);
  SortPair(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);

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
