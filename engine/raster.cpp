#include "engine/raster.h"

#include "engine/display.h"
#include "engine/scene.h"
#include "engine/triangle_walk.h"

namespace mask13 {

ShadedRaster shadedRaster;

namespace {

// A span's pixels: the whole part of the shade, 9 fraction bits, as the palette index.
struct ShadeFill {
  void operator()(uint8_t MASK13_SEG_DST* out, int32_t count, const int32_t* shade,
                  const int32_t* step) const {
    int32_t s = shade[0];
    const int32_t ds = step[0];
    for (; count > 0; --count) {
      *out++ = uint8_t(Sar32(s, 9));
      s += ds;
    }
  }
};

}  // namespace

void DrawShadedTriangle() {
  ShadedRaster& r = shadedRaster;
  Corner<1> c[3] = {
      {ZeroExtend16(r.y0), {Fix8(ZeroExtend16(r.x0)), {Fix9(ZeroExtend16(r.shade0))}}},
      {ZeroExtend16(r.y1), {Fix8(ZeroExtend16(r.x1)), {Fix9(ZeroExtend16(r.shade1))}}},
      {ZeroExtend16(r.y2), {Fix8(ZeroExtend16(r.x2)), {Fix9(ZeroExtend16(r.shade2))}}},
  };
  SortCorners<1, true>(c);
  // The set-up is left sorted, in whole pixels and shades.
  auto keep = [](const Corner<1>& from, int32_t& x, int32_t& y, int32_t& shade) {
    x = from.at.x >> 8, y = from.y, shade = from.at.attr[0] >> 9;
  };
  keep(c[0], r.x0, r.y0, r.shade0);
  keep(c[1], r.x1, r.y1, r.shade1);
  keep(c[2], r.x2, r.y2, r.shade2);
  r.target = platform::BindDst(backBuffer);
  WalkTriangle(c, r.target, ShadeFill{});
}

void DrawShadedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ShadedRaster& r = shadedRaster;
  // Each 16-bit field is widened with a zero upper half.
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.shade0 = a.attr1;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.shade1 = b.attr1;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.shade2 = c.attr1;
  DrawShadedTriangle();
}

}  // namespace mask13
