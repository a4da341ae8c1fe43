// The walk both rasterizers share. A triangle's corners, sorted by y, carry x
// and the rasterizer's attributes in fixed point; the edges are stepped a row
// ahead, and each row's span runs between the short side (edge 0-1, then
// edge 1-2) and the long side (edge 0-2), its attributes stepped along it.
// What a rasterizer adds is how a span's pixels are made from the attributes
// and, if its attribute words are not single numbers, how one is divided.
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

// Corners with x inside these limits put every span inside its row (an edge's x
// stays between its corners', and a span from x to x' covers columns
// (x - 1) / 256 to (x' - 1) / 256 + 1); outside them the spans are clipped to
// the frame as they are drawn. Rows from 200 on are never walked.
inline constexpr int32_t kRasterMinX = 1, kRasterMaxX = 318;
inline constexpr int32_t kRasterMinY = 0, kRasterMaxY = 200;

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

// A change of an attribute word divided by a count of rows or columns, truncated:
// the fill's own division where its words hold more than one number.
template <class Fill>
[[gnu::always_inline]] inline int32_t Divide(int32_t change, int32_t count) {
  if constexpr (requires { Fill::Divide(change, count); })
    return Fill::Divide(change, count);
  else
    return DivTrunc(change, count);
}

template <class Fill, int N>
inline EdgePoint<N> StepBetween(const Corner<N>& from, const Corner<N>& to) {
  const int32_t height = to.y - from.y;
  EdgePoint<N> step;
  step.x = EdgeStep(from.at.x, to.at.x, height);
  for (int k = 0; k < N; ++k)
    step.attr[k] = height == 0 ? 0 : Divide<Fill>(to.at.attr[k] - from.at.attr[k], height);
  return step;
}

template <int N>
inline void Advance(EdgePoint<N>& p, const EdgePoint<N>& step) {
  p.x += step.x;
  for (int k = 0; k < N; ++k) p.attr[k] += step.attr[k];
}

// One row's span from its left end: count = distance + 2 columns from the
// first column of the left end, the attributes stepped by (right - left) /
// count, truncated. `place` is the left end's x less 1/256 of a pixel plus
// 256 x the row's offset in the frame, so place >> 8 is the frame offset of
// the span's first column. With kClip (a corner outside the raster limits) a
// span can lie partly or wholly outside its row, which starts at rowStart; only
// the columns inside are handed to the fill, each with the values the span
// gives it, so no byte lands outside the row.
template <bool kClip, int N, class Fill>
[[gnu::always_inline]] inline void SpanFromLeft(FarDst target, int32_t place, int32_t rowStart,
                                                const int32_t (&left)[N], const int32_t (&rise)[N],
                                                int32_t distance, const Fill& fill) {
  int32_t count = distance + 2;  // one more column on each side than the distance gives
  int32_t start[N], step[N];
  for (int k = 0; k < N; ++k) {
    start[k] = left[k];
    step[k] = Divide<Fill>(rise[k], count);
  }
  int32_t offset = Sar32(place, 8);
  if (kClip) {
    const int32_t first = offset - rowStart;
    if (first < 0 || first + count > kFrameWidth) {
      const int32_t begin = first < 0 ? -first : 0;
      const int32_t end = first + count > kFrameWidth ? kFrameWidth - first : count;
      if (begin >= end) return;
      for (int k = 0; k < N; ++k) start[k] = int32_t(uint32_t(start[k]) + uint32_t(begin * step[k]));
      offset += begin;
      count = end - begin;
    }
  }
  fill(target + offset, count, start, step);
}

// `rows` rows (at least one) from `row` on, the edges stepped before each row
// is filled. The long side is carried as its distance from the short side
// (both step exactly, so short + distance is the long side to the bit): the
// span's width and rise are then read, not worked out; and the short side's x
// with its row (the span's place), so one value gives the row and the column.
// Each row's span runs from whichever end lies left, each case a path of its
// own; ends less than a pixel apart draw nothing. Called twice a triangle, it
// is kept out of line: one copy of the loop per walk, at no cost a frame.
template <bool kClip, int N, class Fill>
[[gnu::noinline]] inline void Rows(FarDst target, int32_t row, int32_t rows, EdgePoint<N>& a,
                                   const EdgePoint<N>& da, EdgePoint<N>& b,
                                   const EdgePoint<N>& db, const Fill& fill) {
  EdgePoint<N> gap, gapStep;
  gap.x = b.x - a.x;
  gapStep.x = db.x - da.x;
  for (int k = 0; k < N; ++k) {
    gap.attr[k] = b.attr[k] - a.attr[k];
    gapStep.attr[k] = db.attr[k] - da.attr[k];
  }
  const int32_t walked = rows;
  int32_t rowStart = RowOffset(row);
  int32_t place = Fix8(rowStart - kFrameWidth) + a.x - 1;  // the row above: stepped before use
  const int32_t placeStep = Fix8(kFrameWidth) + da.x;
  do {
    place += placeStep;
    for (int k = 0; k < N; ++k) a.attr[k] += da.attr[k];
    Advance(gap, gapStep);
    const int32_t n = Sar32(gap.x, 8);
    if (n > 0) {
      SpanFromLeft<kClip>(target, place, rowStart, a.attr, gap.attr, n, fill);
    } else if (n < 0) {
      int32_t left[N], rise[N];
      for (int k = 0; k < N; ++k) {
        left[k] = a.attr[k] + gap.attr[k];
        rise[k] = -gap.attr[k];
      }
      SpanFromLeft<kClip>(target, place + gap.x, rowStart, left, rise, -n, fill);
    }
    if (kClip) rowStart += kFrameWidth;
  } while (--rows != 0);
  // The long side goes on into the lower part; the short side starts afresh.
  b.x += walked * db.x;
  for (int k = 0; k < N; ++k) b.attr[k] = a.attr[k] + gap.attr[k];
}

// One part of a triangle as a row loop of a fill's own takes it (the DOS
// build's assembly): the values Rows starts from, a row above the first, so
// that the loop steps them before each row as Rows does; rows is 0 for a part
// with no row to fill. Such a fill has RowParts(), where the two parts go,
// RowAttr(attr), the near side's attribute word (value and step) as the loop
// holds it, and RowLoop(target), which fills the parts' rows.
//
// The loop draws each row as Rows does with the short side as `a`: from the
// near side when gapX >> 8 is above 0, count that + 2; from the far side when
// below, count its negation + 2, at the far side's place less farBias;
// nothing when 0. The near side is whichever side lies left in the part's
// first row, so that nearly every row takes the first path: the short side
// as it is, or the long side, the gap negated and 255 added to gapX. With g
// Rows' gap (long less short), floor((255 - g) / 256) is above 0 exactly
// where g < 0, and then -floor(g / 256), Rows' -n; below 0 exactly where
// g >= 256, and then -floor(g / 256); 0 where Rows' n is 0: the same spans.
template <int N>
struct RowsPart {
  int32_t rows;
  int32_t place, placeStep;      // the near side's x less 1/256, plus 256 x the row's offset
  int32_t gapX, gapXStep;        // the far side's x less the near side's (+ 255 for the long side)
  int32_t attr[N], attrStep[N];  // the near side's attributes
  int32_t gap[N], gapStep[N];    // the far side's attributes less the near side's
  int32_t farBias;               // what gapX has added: 0 or 255
};

// The offsets the DOS build's row loops read a part by (row_parts_386.inc).
static_assert(__builtin_offsetof(RowsPart<1>, rows) == 0 && __builtin_offsetof(RowsPart<1>, place) == 4 &&
              __builtin_offsetof(RowsPart<1>, placeStep) == 8 && __builtin_offsetof(RowsPart<1>, gapX) == 12 &&
              __builtin_offsetof(RowsPart<1>, gapXStep) == 16 && __builtin_offsetof(RowsPart<1>, attr) == 20 &&
              __builtin_offsetof(RowsPart<1>, attrStep) == 24 && __builtin_offsetof(RowsPart<1>, gap) == 28 &&
              __builtin_offsetof(RowsPart<1>, gapStep) == 32 && __builtin_offsetof(RowsPart<1>, farBias) == 36 &&
              sizeof(RowsPart<1>) == 40);

template <class Fill, int N>
inline void PartFrom(RowsPart<N>& p, int32_t row, int32_t rows, const EdgePoint<N>& shortSide,
                     const EdgePoint<N>& shortStep, const EdgePoint<N>& longSide,
                     const EdgePoint<N>& longStep) {
  const bool longLeft = Add32(Sub32(longSide.x, shortSide.x), Sub32(longStep.x, shortStep.x)) < 0;
  const EdgePoint<N>& a = longLeft ? longSide : shortSide;
  const EdgePoint<N>& da = longLeft ? longStep : shortStep;
  const EdgePoint<N>& b = longLeft ? shortSide : longSide;
  const EdgePoint<N>& db = longLeft ? shortStep : longStep;
  p.rows = rows;
  p.place = Fix8(RowOffset(row) - kFrameWidth) + a.x - 1;
  p.placeStep = Fix8(kFrameWidth) + da.x;
  p.farBias = longLeft ? 255 : 0;
  p.gapX = Add32(Sub32(b.x, a.x), p.farBias);
  p.gapXStep = Sub32(db.x, da.x);
  for (int k = 0; k < N; ++k) {
    p.attr[k] = Fill::RowAttr(a.attr[k]);
    p.attrStep[k] = Fill::RowAttr(da.attr[k]);
    p.gap[k] = Sub32(b.attr[k], a.attr[k]);
    p.gapStep[k] = Sub32(db.attr[k], da.attr[k]);
  }
}

// A fill with a row loop of its own (the DOS build's, in 386 assembly): the
// clipped walk stays Fill's; inside the raster limits WalkByRowLoop writes
// both parts into kParts and calls kLoop with the target's offset. What is
// left to the fill is RowAttr, its attribute as the loop holds it.
template <class Fill, RowsPart<1> (&kParts)[2], void (*kLoop)(uint32_t)>
struct ByRowLoop : Fill {
  static RowsPart<1>* RowParts() { return kParts; }
  static void RowLoop(FarDst target) { kLoop(uint16_t(reinterpret_cast<uintptr_t>(target))); }
};

// A triangle inside the raster limits for a fill with a row loop of its own:
// both parts set up at once in the fill's record, then the loop. The long
// side at the middle row is where Rows leaves it, its start plus `upper`
// steps (every step exact, so one product gives the sum).
template <int N, class Fill>
inline void WalkByRowLoop(const Corner<N> (&c)[3], FarDst target, int32_t upper, int32_t lower,
                          const Fill& fill) {
  const EdgePoint<N> step02 = StepBetween<Fill>(c[0], c[2]);
  const EdgePoint<N> none = {};
  RowsPart<N>* const parts = fill.RowParts();
  PartFrom<Fill>(parts[0], c[0].y, upper > 0 ? upper : 0, c[0].at,
                 upper > 0 ? StepBetween<Fill>(c[0], c[1]) : none, c[0].at, step02);
  const int32_t walked = upper > 0 ? upper : 0;
  EdgePoint<N> longSide;
  longSide.x = Add32(c[0].at.x, Mul32(walked, step02.x));
  for (int k = 0; k < N; ++k) longSide.attr[k] = Add32(c[0].at.attr[k], Mul32(walked, step02.attr[k]));
  PartFrom<Fill>(parts[1], c[1].y, lower > 0 ? lower : 0, c[1].at,
                 lower > 0 ? StepBetween<Fill>(c[1], c[2]) : none, longSide, step02);
  fill.RowLoop(target);
}

template <bool kClip, int N, class Fill>
inline void Walk(const Corner<N> (&c)[3], FarDst target, int32_t upper, int32_t lower,
                 const Fill& fill) {
  if constexpr (!kClip && requires { fill.RowParts(); }) {
    WalkByRowLoop(c, target, upper, lower, fill);
  } else {
    const EdgePoint<N> step02 = StepBetween<Fill>(c[0], c[2]);
    EdgePoint<N> shortSide = c[0].at, longSide = c[0].at;
    if (upper > 0) {
      const EdgePoint<N> step01 = StepBetween<Fill>(c[0], c[1]);
      Rows<kClip>(target, c[0].y, upper, shortSide, step01, longSide, step02, fill);
    }
    if (lower > 0) {
      const EdgePoint<N> step12 = StepBetween<Fill>(c[1], c[2]);
      shortSide = c[1].at;
      Rows<kClip>(target, c[1].y, lower, shortSide, step12, longSide, step02, fill);
    }
  }
}

}  // namespace walk

// Fills rows c[0].y .. c[2].y - 1 of the frame at target, the corners sorted
// by y; rows from 200 on lie below the frame and are not walked, and y is never
// negative, as the corners arrive zero-extended. The edges are stepped before
// each row is filled, so row y0 takes the values one row down: rows y0 .. y1 - 1
// on edge 0-1, then rows y1 .. y2 - 1 on edge 1-2, the long side on edge 0-2.
// fill(out, count, attr, step) writes count pixels from out, attr[k] at the
// first and stepping by step[k].
template <int N, class Fill>
inline void WalkTriangle(const Corner<N> (&c)[3], FarDst target, const Fill& fill) {
  const int32_t middle = c[1].y < kFrameHeight ? c[1].y : kFrameHeight;
  const int32_t bottom = c[2].y < kFrameHeight ? c[2].y : kFrameHeight;
  const int32_t upper = middle - c[0].y;                          // rows on edge 0-1, if positive
  const int32_t lower = bottom - (upper > 0 ? middle : c[0].y);  // rows on edge 1-2, if positive
  if (upper <= 0 && lower <= 0) return;
  auto inside = [](const Corner<N>& corner) {
    return uint32_t(corner.at.x - Fix8(kRasterMinX)) <= uint32_t(Fix8(kRasterMaxX - kRasterMinX));
  };
  if (inside(c[0]) && inside(c[1]) && inside(c[2]))
    walk::Walk<false>(c, target, upper, lower, fill);
  else
    walk::Walk<true>(c, target, upper, lower, fill);
}

}  // namespace mask13
