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

// A span's pixels: the texel at the whole parts of u and v (8 fraction bits each).
struct TexelFill {
  FarSrc texture;
  // u and v in one word, v x 65536 + u. Steps truncated toward zero keep every
  // value of the span between its ends, which lie in 0..127 x 256 + 255, so
  // the low half holds u exactly and the high half v, whatever the signs of
  // the steps; bits 15 and 31 stay clear. The texel's row, v >> 8, is then the
  // word's top byte and its column, u >> 8, the byte above the lowest.
  static uint16_t Texel(uint32_t both) { return uint16_t((both >> 24) << 7 | uint8_t(both >> 8)); }
  [[gnu::always_inline]] void operator()(uint8_t MASK13_SEG_DST* out, int32_t count,
                                         const int32_t* uv, const int32_t* step) const {
    const FarSrc texture = this->texture;  // a byte store could otherwise be any byte of the fill
    uint32_t both = (uint32_t(uv[1]) << 16) + uint32_t(uv[0]);
    const uint32_t bothStep = (uint32_t(step[1]) << 16) + uint32_t(step[0]);
    uint8_t MASK13_SEG_DST* const end = out + count;
    if (count & 1) {
      *out++ = texture[Texel(both)];
      both += bothStep;
    }
    for (; out != end; out += 2) {
      out[0] = texture[Texel(both)];
      both += bothStep;
      out[1] = texture[Texel(both)];
      both += bothStep;
    }
  }
};

}  // namespace

void DrawTexturedTriangle() {
  TexturedRaster& r = texturedRaster;
  Corner<2> c[3] = {
      {ZeroExtend16(r.y0), {Fix8(ZeroExtend16(r.x0)), {Fix8(SafeTexel(r.texU0)), Fix8(SafeTexel(r.texV0))}}},
      {ZeroExtend16(r.y1), {Fix8(ZeroExtend16(r.x1)), {Fix8(SafeTexel(r.texU1)), Fix8(SafeTexel(r.texV1))}}},
      {ZeroExtend16(r.y2), {Fix8(ZeroExtend16(r.x2)), {Fix8(SafeTexel(r.texU2)), Fix8(SafeTexel(r.texV2))}}},
  };
  SortCorners<2, false>(c);
  // The set-up is left sorted, in whole pixels and texels.
  auto keep = [](const Corner<2>& from, int32_t& x, int32_t& y, int32_t& u, int32_t& v) {
    x = from.at.x >> 8, y = from.y, u = from.at.attr[0] >> 8, v = from.at.attr[1] >> 8;
  };
  keep(c[0], r.x0, r.y0, r.texU0, r.texV0);
  keep(c[1], r.x1, r.y1, r.texU1, r.texV1);
  keep(c[2], r.x2, r.y2, r.texU2, r.texV2);
  r.target = platform::BindDst(backBuffer);
  r.texture = platform::BindSrc(textureBlock);
  WalkTriangle(c, r.target, TexelFill{r.texture});
}

void DrawTexturedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  TexturedRaster& r = texturedRaster;
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.texU0 = a.attr1; r.texV0 = a.attr2;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.texU1 = b.attr1; r.texV1 = b.attr2;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.texU2 = c.attr1; r.texV2 = c.attr2;
  DrawTexturedTriangle();
}

}  // namespace mask13::envface
