#include "envface/textured_raster.h"

#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/forms.h"
#include "engine/platform.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "envface/highlight.h"

namespace mask13::envface {

TexturedRaster texturedRaster;

namespace {

// Exchanges two whole vertices only when the first y is strictly greater.
void SortPair(int32_t& xa, int32_t& ya, int32_t& ua, int32_t& va, int32_t& xb, int32_t& yb,
              int32_t& ub, int32_t& vb) {
  // All bits set when the pair is exchanged: the exchange by masks takes no
  // branch on y, whose order from one triangle to the next is anyone's guess.
  const int32_t exchange = -int32_t(ya > yb);
  int32_t t = (xa ^ xb) & exchange; xa ^= t; xb ^= t;
  t = (ya ^ yb) & exchange; ya ^= t; yb ^= t;
  t = (ua ^ ub) & exchange; ua ^= t; ub ^= t;
  t = (va ^ vb) & exchange; va ^= t; vb ^= t;
}

// Vertex texture coordinates outside 0..127 are limited the way ComputeTextureCoords
// limits them, so every interpolated texel lies inside the texture.
int32_t SafeTexel(int32_t t) { return LimitTexel(uint16_t(ZeroExtend16(t))); }

}  // namespace

// The inputs held to 16 bits and to the texture, the limits tested, the
// blocks bound and the vertices sorted by y; both walks start from here.
static void PrepareTexturedTriangle() {
  TexturedRaster& r = texturedRaster;
  r.x0 = ZeroExtend16(r.x0); r.y0 = ZeroExtend16(r.y0);
  r.x1 = ZeroExtend16(r.x1); r.y1 = ZeroExtend16(r.y1);
  r.x2 = ZeroExtend16(r.x2); r.y2 = ZeroExtend16(r.y2);
  r.texU0 = SafeTexel(r.texU0); r.texV0 = SafeTexel(r.texV0);
  r.texU1 = SafeTexel(r.texU1); r.texV1 = SafeTexel(r.texV1);
  r.texU2 = SafeTexel(r.texU2); r.texV2 = SafeTexel(r.texV2);
  r.clipped = !InsideRasterLimits(r.x0, r.y0, r.x1, r.y1, r.x2, r.y2);
  r.target = platform::BindDst(backBuffer);
  r.texture = platform::BindSrc(textureBlock);

  SortPair(r.x0, r.y0, r.texU0, r.texV0, r.x1, r.y1, r.texU1, r.texV1);
  SortPair(r.x1, r.y1, r.texU1, r.texV1, r.x2, r.y2, r.texU2, r.texV2);
  SortPair(r.x0, r.y0, r.texU0, r.texV0, r.x1, r.y1, r.texU1, r.texV1);
}

// Every working value in its field and one DrawTexturedSpan per row.
static void WalkTexturedTriangleByFields() {
  TexturedRaster& r = texturedRaster;
  const int32_t h01 = r.y1 - r.y0, h02 = r.y2 - r.y0, h12 = r.y2 - r.y1;
  r.xStep01 = EdgeStep(Fix8(r.x0), Fix8(r.x1), h01);
  r.uStep01 = EdgeStep(Fix8(r.texU0), Fix8(r.texU1), h01);
  r.vStep01 = EdgeStep(Fix8(r.texV0), Fix8(r.texV1), h01);
  r.xStep02 = EdgeStep(Fix8(r.x0), Fix8(r.x2), h02);
  r.uStep02 = EdgeStep(Fix8(r.texU0), Fix8(r.texU2), h02);
  r.vStep02 = EdgeStep(Fix8(r.texV0), Fix8(r.texV2), h02);
  r.xStep12 = EdgeStep(Fix8(r.x1), Fix8(r.x2), h12);
  r.uStep12 = EdgeStep(Fix8(r.texU1), Fix8(r.texU2), h12);
  r.vStep12 = EdgeStep(Fix8(r.texV1), Fix8(r.texV2), h12);

  r.xEdge01 = r.xEdge02 = Fix8(r.x0);
  r.xEdge12 = Fix8(r.x1);
  r.uShort = r.uLong = Fix8(r.texU0);
  r.vShort = r.vLong = Fix8(r.texV0);
  r.row = r.y0;

  // Edges are stepped before each row is filled, so row y0 takes the values one row down.
  while (r.row != r.y1) {
    r.xEdge01 += r.xStep01;
    r.xEdge02 += r.xStep02;
    r.uShort += r.uStep01;
    r.vShort += r.vStep01;
    r.uLong += r.uStep02;
    r.vLong += r.vStep02;
    r.spanXStart = r.xEdge01;
    r.spanUStart = r.uShort;
    r.spanVStart = r.vShort;
    r.spanXEnd = r.xEdge02;
    r.spanUEnd = r.uLong;
    r.spanVEnd = r.vLong;
    DrawTexturedSpan();
    ++r.row;
  }
  r.uShort = Fix8(r.texU1);
  r.vShort = Fix8(r.texV1);
  while (r.row != r.y2) {
    r.xEdge12 += r.xStep12;
    r.xEdge02 += r.xStep02;
    r.uShort += r.uStep12;
    r.vShort += r.vStep12;
    r.uLong += r.uStep02;
    r.vLong += r.vStep02;
    r.spanXStart = r.xEdge12;
    r.spanUStart = r.uShort;
    r.spanVStart = r.vShort;
    r.spanXEnd = r.xEdge02;
    r.spanUEnd = r.uLong;
    r.spanVEnd = r.vLong;
    DrawTexturedSpan();
    ++r.row;
  }
}

#if MASK13_FAST_FORMS
namespace {

// DrawTexturedSpan for a triangle inside the raster limits, on values in registers.
inline void TextureSpan(FarDst line, FarSrc texture, int32_t xStart, int32_t uStart,
                        int32_t vStart, int32_t xEnd, int32_t uEnd, int32_t vEnd) {
  int32_t n = Sar32(xEnd - xStart, 8);
  if (n == 0) return;
  if (n < 0) {
    int32_t t = xStart; xStart = xEnd; xEnd = t;
    t = uStart; uStart = uEnd; uEnd = t;
    t = vStart; vStart = vEnd; vEnd = t;
    n = -n;
  }
  const int32_t count = n + 2;
  const int32_t du = DivSmall(uEnd - uStart, count), dv = DivSmall(vEnd - vStart, count);
  uint8_t MASK13_SEG_DST* out = line + FirstColumn(xStart);
  int32_t u = uStart, v = vStart;
#if MASK13_WIDE_FORMS
  // u and v in one word, v x 65536 + u. Steps truncated toward zero keep every
  // value of the span between the vertices' 0..127 x 256, so the low half
  // holds u exactly and the high half v, whatever the signs of the steps.
  uint32_t uv = (uint32_t(v) << 16) + uint32_t(u);
  const uint32_t uvStep = (uint32_t(dv) << 16) + uint32_t(du);
  for (int32_t k = count; k > 0; --k) {
    *out++ = texture[((uv >> 17) & 0x3F80) | ((uv >> 8) & 0x7F)];  // (v >> 8) x 128 + (u >> 8)
    uv += uvStep;
  }
  return;
#endif
  for (int32_t k = count; k > 0; --k) {
    *out++ = texture[(Sar32(v, 8) << 7) + Sar32(u, 8)];  // whole parts of v and u
    u += du;
    v += dv;
  }
}

// The walk of WalkTexturedTriangleByFields for a triangle inside the raster
// limits, which needs no clipping: the same edge values row by row, kept in
// registers instead of the working fields and the span drawn in place. The
// short side is edge 0-1 in the upper part and edge 1-2 in the lower part.
// Only the back buffer changes.
void WalkTexturedTriangle() {
  const TexturedRaster& r = texturedRaster;
  const int32_t h01 = r.y1 - r.y0, h02 = r.y2 - r.y0, h12 = r.y2 - r.y1;
  const int32_t xStep01 = EdgeStepSmall(Fix8(r.x0), Fix8(r.x1), h01);
  const int32_t uStep01 = EdgeStepSmall(Fix8(r.texU0), Fix8(r.texU1), h01);
  const int32_t vStep01 = EdgeStepSmall(Fix8(r.texV0), Fix8(r.texV1), h01);
  const int32_t xStep02 = EdgeStepSmall(Fix8(r.x0), Fix8(r.x2), h02);
  const int32_t uStep02 = EdgeStepSmall(Fix8(r.texU0), Fix8(r.texU2), h02);
  const int32_t vStep02 = EdgeStepSmall(Fix8(r.texV0), Fix8(r.texV2), h02);
  const int32_t xStep12 = EdgeStepSmall(Fix8(r.x1), Fix8(r.x2), h12);
  const int32_t uStep12 = EdgeStepSmall(Fix8(r.texU1), Fix8(r.texU2), h12);
  const int32_t vStep12 = EdgeStepSmall(Fix8(r.texV1), Fix8(r.texV2), h12);

  int32_t xShort = Fix8(r.x0), uShort = Fix8(r.texU0), vShort = Fix8(r.texV0);
  int32_t xLong = xShort, uLong = uShort, vLong = vShort;
  const FarSrc texture = r.texture;
  FarDst line = r.target + RowOffset(r.y0);
  for (int32_t rows = h01; rows > 0; --rows, line += kFrameWidth) {
    xShort += xStep01; uShort += uStep01; vShort += vStep01;
    xLong += xStep02; uLong += uStep02; vLong += vStep02;
    TextureSpan(line, texture, xShort, uShort, vShort, xLong, uLong, vLong);
  }
  xShort = Fix8(r.x1); uShort = Fix8(r.texU1); vShort = Fix8(r.texV1);
  for (int32_t rows = h12; rows > 0; --rows, line += kFrameWidth) {
    xShort += xStep12; uShort += uStep12; vShort += vStep12;
    xLong += xStep02; uLong += uStep02; vLong += vStep02;
    TextureSpan(line, texture, xShort, uShort, vShort, xLong, uLong, vLong);
  }
}

}  // namespace
#endif

void DrawTexturedTriangle() {
  PrepareTexturedTriangle();
#if MASK13_FAST_FORMS
  if (!texturedRaster.clipped) return WalkTexturedTriangle();
#endif
  WalkTexturedTriangleByFields();
}

void DrawTexturedTriangleByFields() {
  PrepareTexturedTriangle();
  WalkTexturedTriangleByFields();
}

void DrawTexturedSpan() {
  TexturedRaster& r = texturedRaster;
  int32_t n = Sar32(r.spanXEnd - r.spanXStart, 8);
  if (n == 0) return;
  if (n < 0) {
    int32_t t = r.spanXStart; r.spanXStart = r.spanXEnd; r.spanXEnd = t;
    t = r.spanUStart; r.spanUStart = r.spanUEnd; r.spanUEnd = t;
    t = r.spanVStart; r.spanVStart = r.spanVEnd; r.spanVEnd = t;
    n = -n;
  }
  const int32_t count = n + 2;
  r.spanUStep = DivTrunc(r.spanUEnd - r.spanUStart, count);
  r.spanVStep = DivTrunc(r.spanVEnd - r.spanVStart, count);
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
  int32_t u = r.spanUStart + begin * r.spanUStep;
  int32_t v = r.spanVStart + begin * r.spanVStep;
  const int32_t du = r.spanUStep, dv = r.spanVStep;
  FarSrc texture = r.texture;
  for (int32_t k = end - begin; k > 0; --k) {
    *out++ = texture[(Sar32(v, 8) << 7) + Sar32(u, 8)];  // whole parts of v and u
    u += du;
    v += dv;
  }
}

void DrawTexturedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  TexturedRaster& r = texturedRaster;
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.texU0 = a.attr1; r.texV0 = a.attr2;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.texU1 = b.attr1; r.texV1 = b.attr2;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.texU2 = c.attr1; r.texV2 = c.attr2;
  DrawTexturedTriangle();
}

}  // namespace mask13::envface
