// The walk both rasterizers share. A triangle's corners, sorted by y, carry x
// and the rasterizer's attributes in fixed point; the edges are stepped a row
// ahead, and each row's span runs between the short side (edge 0-1, then
// edge 1-2) and the long side (edge 0-2), its attributes stepped along it.
// What a rasterizer adds is how a span's pixels are made from the attributes.
#pragma once
#include <stdint.h>

#include "engine/fixed.h"
#include "engine/frame.h"
#include "engine/platform.h"

namespace mask13 {

// x on edges and spans carries 8 fraction bits (256 is one pixel).
inline constexpr int32_t Fix8(int32_t whole) { return whole * 256; }
inline constexpr int32_t Fix9(int32_t whole) { return whole * 512; }
// An edge's or a span's change per step; an edge of height 0 is never walked and gets 0.
inline constexpr int32_t EdgeStep(int32_t from, int32_t to, int32_t height) {
  return height == 0 ? 0 : DivTrunc(to - from, height);
}
// The inputs are 16-bit values zero-extended; whatever arrives is held to that.
inline constexpr int32_t ZeroExtend16(int32_t v) { return v & 0xFFFF; }
// Byte offset of a row: row x 256 + row x 64, no multiplication.
inline constexpr int32_t RowOffset(int32_t row) { return (row << 8) + (row << 6); }
// The span's first column holds the point 1/256 of a pixel left of its start.
inline constexpr int32_t FirstColumn(int32_t spanXStart) { return (spanXStart - 1) >> 8; }

// A point on an edge, or an edge's step per row: x and N attributes.
template <int N>
struct EdgePoint {
  int32_t x;
  int32_t attr[N];
};

// A corner of the triangle: y in whole rows, the rest in the walk's fixed point.
template <int N>
struct Corner {
  int32_t y;
  EdgePoint<N> at;
};

// Sorts the three corners by y with three compare-exchanges (0-1, 1-2, 0-1).
// The shaded rasterizer also exchanges corners of equal y; the textured one keeps them.
template <int N, bool kExchangeEqual>
inline void SortCorners(Corner<N> (&c)[3]) {
  auto pair = [](Corner<N>& a, Corner<N>& b) {
    if (kExchangeEqual ? a.y >= b.y : a.y > b.y) {
      const Corner<N> t = a;
      a = b;
      b = t;
    }
  };
  pair(c[0], c[1]);
  pair(c[1], c[2]);
  pair(c[0], c[1]);
}

namespace walk {

template <int N>
inline EdgePoint<N> StepBetween(const Corner<N>& from, const Corner<N>& to) {
  const int32_t height = to.y - from.y;
  EdgePoint<N> step;
  step.x = EdgeStep(from.at.x, to.at.x, height);
  for (int k = 0; k < N; ++k) step.attr[k] = EdgeStep(from.at.attr[k], to.at.attr[k], height);
  return step;
}

template <int N>
inline void Advance(EdgePoint<N>& p, const EdgePoint<N>& step) {
  p.x += step.x;
  for (int k = 0; k < N; ++k) p.attr[k] += step.attr[k];
}

// One row: count = |distance| + 2 columns from the first column of the
// leftmost end, the attributes stepped by (right - left) / count, truncated.
// A corner outside the raster limits can put a span partly or wholly outside
// its row; only the columns inside are handed to the fill, each with the
// values the span gives it, so no byte lands outside the row.
template <int N, class Fill>
inline void Span(FarDst line, const EdgePoint<N>& a, const EdgePoint<N>& b, const Fill& fill) {
  int32_t n = Sar32(b.x - a.x, 8);
  if (n == 0) return;  // the end lies 0 to 255/256 of a pixel right of the start
  const EdgePoint<N>& left = n > 0 ? a : b;
  const EdgePoint<N>& right = n > 0 ? b : a;
  if (n < 0) n = -n;
  int32_t count = n + 2;  // one more column on each side than the distance gives
  int32_t start[N], step[N];
  for (int k = 0; k < N; ++k) {
    start[k] = left.attr[k];
    step[k] = DivTrunc(right.attr[k] - left.attr[k], count);
  }
  int32_t first = FirstColumn(left.x);
  if (first < 0 || first + count > kFrameWidth) {
    const int32_t begin = first < 0 ? -first : 0;
    const int32_t end = first + count > kFrameWidth ? kFrameWidth - first : count;
    if (begin >= end) return;
    for (int k = 0; k < N; ++k) start[k] += begin * step[k];
    first += begin;
    count = end - begin;
  }
  fill(line + first, count, start, step);
}

}  // namespace walk

// Fills rows c[0].y .. c[2].y - 1 of the frame at target, the corners sorted
// by y. Rows from 200 on lie below the frame and are not walked; y is never
// negative, as the corners arrive zero-extended. fill(out, count, attr, step)
// writes count pixels from out, attr[k] at the first and stepping by step[k].
template <int N, class Fill>
inline void WalkTriangle(const Corner<N> (&c)[3], FarDst target, const Fill& fill) {
  const EdgePoint<N> step01 = walk::StepBetween(c[0], c[1]);
  const EdgePoint<N> step02 = walk::StepBetween(c[0], c[2]);
  const EdgePoint<N> step12 = walk::StepBetween(c[1], c[2]);
  const int32_t middle = c[1].y < kFrameHeight ? c[1].y : kFrameHeight;
  const int32_t bottom = c[2].y < kFrameHeight ? c[2].y : kFrameHeight;
  EdgePoint<N> shortSide = c[0].at, longSide = c[0].at;
  int32_t row = c[0].y;
  // Edges are stepped before each row is filled, so row y0 takes the values one row down.
  for (; row < middle; ++row) {
    walk::Advance(shortSide, step01);
    walk::Advance(longSide, step02);
    walk::Span(target + RowOffset(row), shortSide, longSide, fill);
  }
  shortSide = c[1].at;
  for (; row < bottom; ++row) {
    walk::Advance(shortSide, step12);
    walk::Advance(longSide, step02);
    walk::Span(target + RowOffset(row), shortSide, longSide, fill);
  }
}

}  // namespace mask13
