#include "engine/shaded_raster.h"

#include "engine/display.h"
#include "engine/scene.h"
#include "engine/triangle_walk.h"

namespace mask13 {

ShadedRaster shadedRaster;

[[gnu::always_inline]] inline void ShadeFill::operator()(uint8_t MASK13_SEG_DST* out, int32_t count, const int32_t* shade,
                                  const int32_t* step) const {
  uint64_t s = uint64_t(uint32_t(shade[0])) << 23;
  const uint64_t ds = uint64_t(uint32_t(step[0])) << 23;
  uint8_t MASK13_SEG_DST* const end = out + count;
  if (count & 1) {
    *out++ = uint8_t(s >> 32);
    s += ds;
  }
  if (count & 2) {
    out[0] = uint8_t(s >> 32);
    s += ds;
    out[1] = uint8_t(s >> 32);
    s += ds;
    out += 2;
  }
  for (; out != end; out += 4) {
    out[0] = uint8_t(s >> 32);
    s += ds;
    out[1] = uint8_t(s >> 32);
    s += ds;
    out[2] = uint8_t(s >> 32);
    s += ds;
    out[3] = uint8_t(s >> 32);
    s += ds;
  }
}

#if defined(__SSE2__)
namespace {

typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef int8_t S8x16 __attribute__((vector_size(16)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));

U8x16 Load16(const uint8_t* p) {
  U8x16 v;
  __builtin_memcpy(&v, p, 16);
  return v;
}
void Store16(uint8_t* p, U8x16 v) { __builtin_memcpy(p, &v, 16); }

}  // namespace

inline void WideShadeFill::operator()(uint8_t* out, int32_t count, const int32_t* shade,
                               const int32_t* step) const {
  // A chunk may reach 15 bytes past the span; near the frame's end it would
  // leave the frame, so such a span takes ShadeFill.
  if (out + count > frameEnd - 16) return ShadeFill{}(out, count, shade, step);
  const int32_t d = step[0];
  // Sixteen shades s + k x d held so that lane i of group j is shade 4i + j:
  // byte 4i + j of a chunk is then the low byte of group j's lane i >> 9.
  I32x4 first = {shade[0], shade[0] + 4 * d, shade[0] + 8 * d, shade[0] + 12 * d};
  auto bytes = [d](I32x4 a) {
    const I32x4 b = a + d, c = b + d, e = c + d;
    return U8x16(((a >> 9) & 0xFF) | (((b >> 9) & 0xFF) << 8) | (((c >> 9) & 0xFF) << 16) |
                 ((e >> 9) << 24));
  };
  for (; count > 16; count -= 16, out += 16, first += 16 * d) Store16(out, bytes(first));
  // The last chunk: its first count bytes, the rest written back as they were.
  const S8x16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const U8x16 keep = U8x16(lane < S8x16{} + int8_t(count));
  Store16(out, (bytes(first) & keep) | (Load16(out) & ~keep));
}
#endif

#if defined(MASK13_DOS)
// The DOS build's row loop (shaded_rows_386.S): this walk and ShadeFill in
// 386 assembly for triangles inside the raster limits, the parts handed over
// in shadedRowParts; the clipped walk stays ShadeFill's.
extern "C" {
walk::RowsPart<1> shadedRowParts[2];
void FillShadedRows(uint32_t target);
}

namespace {

struct RowLoopShadeFill : walk::ByRowLoop<ShadeFill, shadedRowParts, FillShadedRows> {
  static int32_t RowAttr(int32_t shade) { return shade; }
};

}  // namespace
#endif

template <class Fill>
void DrawShadedTriangleWith(const Fill& fill) {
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
  WalkTriangle(c, r.target, fill);
}

void DrawShadedTriangle() {
#if defined(__SSE2__)
  DrawShadedTriangleWith(WideShadeFill{platform::BindDst(backBuffer) + kFrameBytes});
#elif defined(MASK13_DOS)
  DrawShadedTriangleWith(RowLoopShadeFill{});
#else
  DrawShadedTriangleWith(ShadeFill{});
#endif
}

#if defined(__SSE2__) || defined(MASK13_DOS)
template void DrawShadedTriangleWith(const ShadeFill&);
#endif

void DrawShadedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ShadedRaster& r = shadedRaster;
  // Each 16-bit field is widened with a zero upper half.
  r.x0 = uint16_t(a.sx); r.y0 = uint16_t(a.sy); r.shade0 = a.attr1;
  r.x1 = uint16_t(b.sx); r.y1 = uint16_t(b.sy); r.shade1 = b.attr1;
  r.x2 = uint16_t(c.sx); r.y2 = uint16_t(c.sy); r.shade2 = c.attr1;
  DrawShadedTriangle();
}

}  // namespace mask13
