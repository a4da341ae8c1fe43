#include "envface/textured_raster.h"

#include "engine/display.h"
#include "engine/scene.h"
#include "engine/triangle_walk.h"
#include "envface/highlight.h"

namespace mask13::envface {

TexturedRaster texturedRaster;

namespace {

// Vertex texture coordinates outside 0..127 are limited the way ComputeTextureCoords
// limits them, so every interpolated texel lies inside the texture.
int32_t SafeTexel(int32_t t) { return LimitTexel(uint16_t(ZeroExtend16(t))); }

// u and v (8 fraction bits each) travel in one word, v x 65536 + u, on the
// edges and along the spans alike: every value between two corners lies
// between theirs, in 0..127 x 256, because steps are truncated toward zero, so
// the low half holds u exactly and the high half v, whatever the signs of the
// steps (a change is the same sum, v's change x 65536 + u's, signed). Bits 15
// and 31 stay clear.
inline constexpr int32_t PackTexel(int32_t u, int32_t v) { return (v << 16) + u; }

// A span's pixels: the texel at the whole parts of u and v.
struct TexelFill {
  FarSrc texture;
  // A change of the word divided as two changes, each truncated toward zero.
  static int32_t Divide(int32_t change, int32_t count) {
    const int32_t u = int16_t(uint16_t(change));  // |u's change| < 32768: the low half, signed
    const int32_t v = (change - u) >> 16;
    return int32_t((uint32_t(DivTrunc(v, count)) << 16) + uint32_t(DivTrunc(u, count)));
  }
  // The texel's row, v >> 8, is the word's top byte; its column, u >> 8, the byte above the lowest.
  static FarSrc Texel(FarSrc texture, uint32_t both) {
    return texture + ((both >> 24) << 7) + uint8_t(both >> 8);
  }
  [[gnu::always_inline]] void operator()(uint8_t MASK13_SEG_DST* out, int32_t count,
                                         const int32_t* uv, const int32_t* step) const {
    const FarSrc texture = this->texture;  // a byte store could otherwise be any byte of the fill
    uint32_t both = uint32_t(uv[0]);
    const uint32_t bothStep = uint32_t(step[0]);
    uint8_t MASK13_SEG_DST* const end = out + count;
    if (count & 1) {
      *out++ = *Texel(texture, both);
      both += bothStep;
    }
    for (; out != end; out += 2) {
      out[0] = *Texel(texture, both);
      both += bothStep;
      out[1] = *Texel(texture, both);
      both += bothStep;
    }
  }
};

#if defined(MASK13_DOS)
}  // namespace

// The DOS build's row loop (textured_rows_386.S): the walk and TexelFill in
// 386 assembly for triangles inside the raster limits, the parts handed over
// in texturedRowParts; the clipped walk stays TexelFill's.
extern "C" {
walk::RowsPart<1> texturedRowParts[2];
void FillTexturedRows(uint32_t target);
}

namespace {

struct RowLoopTexelFill : walk::ByRowLoop<TexelFill, texturedRowParts, FillTexturedRows> {
  // The loop holds the short side's u and v as u x 131072 + v: v's whole
  // part a byte of its own, u's the top seven bits (value and step alike).
  static int32_t RowAttr(int32_t both) {
    const int32_t u = int16_t(uint16_t(both));
    const int32_t v = (both - u) >> 16;
    return Add32(int32_t(uint32_t(u) << 17), v);
  }
};
#endif

// A corner: whole pixels and texels to the walk's fixed point.
Corner<1> TexturedCorner(int32_t x, int32_t y, int32_t u, int32_t v) {
  return {ZeroExtend16(y), {Fix8(ZeroExtend16(x)), {PackTexel(Fix8(SafeTexel(u)), Fix8(SafeTexel(v)))}}};
}

template <class Fill>
void DrawTexturedTriangleWith() {
  TexturedRaster& r = texturedRaster;
  Corner<1> c[3] = {TexturedCorner(r.x0, r.y0, r.texU0, r.texV0),
                    TexturedCorner(r.x1, r.y1, r.texU1, r.texV1),
                    TexturedCorner(r.x2, r.y2, r.texU2, r.texV2)};
  SortCorners<1, false>(c);
  // The set-up is left sorted, in whole pixels and texels.
  auto keep = [](const Corner<1>& from, int32_t& x, int32_t& y, int32_t& u, int32_t& v) {
    x = from.at.x >> 8, y = from.y, u = (from.at.attr[0] & 0xFFFF) >> 8, v = from.at.attr[0] >> 24;
  };
  keep(c[0], r.x0, r.y0, r.texU0, r.texV0);
  keep(c[1], r.x1, r.y1, r.texU1, r.texV1);
  keep(c[2], r.x2, r.y2, r.texU2, r.texV2);
  r.target = platform::BindDst(backBuffer);
  r.texture = platform::BindSrc(textureBlock);
  WalkTriangle(c, r.target, Fill{{r.texture}});
}

}  // namespace

void DrawTexturedTriangle() {
#if defined(MASK13_DOS)
  DrawTexturedTriangleWith<RowLoopTexelFill>();
#else
  DrawTexturedTriangleWith<TexelFill>();
#endif
}

#if defined(MASK13_DOS)
void DrawTexturedTriangleByWalk() { DrawTexturedTriangleWith<TexelFill>(); }
#endif

void DrawTexturedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  TexturedRaster& r = texturedRaster;
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.texU0 = a.attr1; r.texV0 = a.attr2;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.texU1 = b.attr1; r.texV1 = b.attr2;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.texU2 = c.attr1; r.texV2 = c.attr2;
  DrawTexturedTriangle();
}

}  // namespace mask13::envface
