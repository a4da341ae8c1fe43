#include "tests/oracle/reference_raster.h"

#include <algorithm>
#include <utility>

namespace mask13::fuzz {
namespace {

constexpr int64_t kWidth = 320, kHeight = 200, kTextureSize = 128;

// Rounded toward minus infinity, as a shift right with sign rounds.
int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}
// Rounded toward zero: the rule of every interpolation step. C++ division does exactly this.
int64_t TruncDiv(int64_t n, int64_t d) { return n / d; }

int64_t Low16(int32_t v) { return uint32_t(v) & 0xFFFF; }
int64_t LimitedTexel(int32_t v) { return std::min<int64_t>(Low16(v), kTextureSize - 1); }

// A vertex in whole units; a and b are its attributes (the shade, or u and v).
struct Vertex {
  int64_t x, y, a, b;
};
// A point on an edge: x with 8 fraction bits, the attributes in their own formats.
struct EdgePoint {
  int64_t x, a, b;
};

struct Rules {
  bool exchangeEqualY;  // the shaded sort exchanges equal y too, the textured one does not
  int64_t aOne, bOne;   // one whole unit of each attribute in its fixed-point format
};

// The point an edge reaches `rows` rows below its upper vertex: the upper
// vertex's value plus that many steps, each step rounded toward zero.
EdgePoint Along(const Vertex& from, const Vertex& to, int64_t rows, const Rules& rules) {
  const int64_t height = to.y - from.y;
  auto at = [&](int64_t start, int64_t end) {
    const int64_t step = height == 0 ? 0 : TruncDiv(end - start, height);
    return start + rows * step;
  };
  return {at(from.x * 256, to.x * 256), at(from.a * rules.aOne, to.a * rules.aOne),
          at(from.b * rules.bOne, to.b * rules.bOne)};
}

// One row of the frame from the short side's point s to the long edge's point e.
// Pixel k of count lies in column first + k and takes the attributes start + k x step.
template <typename Pixel>
void Span(int64_t row, EdgePoint s, EdgePoint e, uint8_t* frame, Rendering& out, Pixel pixel) {
  int64_t n = FloorDiv(e.x - s.x, 256);
  if (n == 0) return;
  if (n < 0) {
    std::swap(s, e);
    n = -n;
  }
  const int64_t count = n + 2;
  const int64_t stepA = TruncDiv(e.a - s.a, count), stepB = TruncDiv(e.b - s.b, count);
  const int64_t first = FloorDiv(s.x - 1, 256);
  const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + count, kWidth);
  out.pixelsOutsideFrame += count - std::max<int64_t>(to - from, 0);
  for (int64_t column = from; column < to; ++column) {
    const int64_t k = column - first;
    frame[row * kWidth + column] = pixel(s.a + k * stepA, s.b + k * stepB);
  }
}

// Rows top.y to bottom.y - 1, each between the points the edges reach one row further down.
template <typename Pixel>
Rendering Triangle(Vertex v[3], const Rules& rules, uint8_t* frame, Pixel pixel) {
  auto order = [&](int i, int j) {
    if (v[i].y > v[j].y || (rules.exchangeEqualY && v[i].y == v[j].y)) std::swap(v[i], v[j]);
  };
  order(0, 1);
  order(1, 2);
  order(0, 1);
  const Vertex &top = v[0], &middle = v[1], &bottom = v[2];
  Rendering out;
  // Rows outside the frame hold nothing to compare (and within the limits there are none).
  const int64_t rowsFrom = std::max<int64_t>(top.y, 0), rowsTo = std::min(bottom.y, kHeight);
  for (int64_t row = rowsFrom; row < rowsTo; ++row) {
    const EdgePoint longEdge = Along(top, bottom, row - top.y + 1, rules);
    const EdgePoint shortSide = row < middle.y ? Along(top, middle, row - top.y + 1, rules)
                                               : Along(middle, bottom, row - middle.y + 1, rules);
    Span(row, shortSide, longEdge, frame, out, [&](int64_t a, int64_t b) { return pixel(a, b, out); });
  }
  return out;
}

bool Zero16(int32_t v) { return v >= 0 && v <= 0xFFFF; }
bool VertexWithin(int32_t x, int32_t y) {
  return Zero16(x) && Zero16(y) && x >= 1 && x <= 318 && y >= 0 && y <= 200;
}

}  // namespace

bool WithinLimits(const ShadedInput& in) {
  for (int i = 0; i < 3; ++i)
    if (!VertexWithin(in.x[i], in.y[i]) || !Zero16(in.shade[i])) return false;
  return true;
}

bool WithinLimits(const TexturedInput& in) {
  for (int i = 0; i < 3; ++i)
    if (!VertexWithin(in.x[i], in.y[i]) || in.u[i] < 0 || in.u[i] > 127 || in.v[i] < 0 ||
        in.v[i] > 127)
      return false;
  return true;
}

Rendering DrawShadedReference(const ShadedInput& in, uint8_t* frame) {
  Vertex v[3];
  for (int i = 0; i < 3; ++i) v[i] = {Low16(in.x[i]), Low16(in.y[i]), Low16(in.shade[i]), 0};
  // Bits 9 to 16 of the shade: its whole part taken modulo 256.
  return Triangle(v, Rules{true, 512, 0}, frame, [](int64_t shade, int64_t, Rendering&) {
    return uint8_t(FloorDiv(shade, 512) & 0xFF);
  });
}

Rendering DrawTexturedReference(const TexturedInput& in, const uint8_t* texture, uint8_t* frame) {
  Vertex v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = {Low16(in.x[i]), Low16(in.y[i]), LimitedTexel(in.u[i]), LimitedTexel(in.v[i])};
  return Triangle(v, Rules{false, 256, 256}, frame, [&](int64_t u, int64_t v, Rendering& out) {
    const int64_t column = FloorDiv(u, 256), row = FloorDiv(v, 256);
    if (column < 0 || column >= kTextureSize || row < 0 || row >= kTextureSize) {
      ++out.texelsOutsideTexture;
      return uint8_t(0);
    }
    return texture[row * kTextureSize + column];
  });
}

}  // namespace mask13::fuzz
