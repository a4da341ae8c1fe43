/*
 * Pins the rasterizers to worked numbers: which columns and rows are written, with which shades or
 * texels, how corners with equal y are sorted, and what clipping leaves alone. The fixture fills
 * the back buffer with a marker byte and the texture with a known pattern, so a test finds what
 * was drawn by looking for changed bytes. Single spans go through the literal forms, with their
 * fields set by hand; whole triangles go through the engine.
 */
#include "engine/scene.h"
#include "engine/shaded_raster.h"
#include "envface/highlight.h"
#include "envface/textured_raster.h"
#include "tests/oracle/literal_forms.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

// A pixel counts as written when it differs from this value, 171 in decimal, so a shade or texel
// of 171 would pass for untouched. Expected spans must avoid it.
constexpr uint8_t kUntouched = 0xAB;

class Raster : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    back = Bytes(backBuffer);
    // The fill covers 65,536 bytes, 1,536 more than the frame holds, so that writes past the last
    // row show as well.
    memset(back, kUntouched, 65536);
    texture = Bytes(envface::textureBlock);
    for (int v = 0; v < 128; ++v)
      for (int u = 0; u < 128; ++u) texture[v * 128 + u] = Texel(u, v);
  }
  // A texture in which neighbouring texels differ, so a wrong lookup shows.
  static uint8_t Texel(int u, int v) { return uint8_t(u * 37 + v * 101 + (u * v >> 3)); }

  // Positions have 8 fraction bits and shades 9: column 10 is 10 * 256 and shade 200 is 200 * 512.
  // No triangle is walked here, so the helper itself binds the target and turns clipping off,
  // which an earlier walk could have left on.
  void ShadedSpan(int32_t row, int32_t xStart, int32_t shadeStart, int32_t xEnd, int32_t shadeEnd) {
    ShadedRaster& r = shadedRaster;
    r.target = platform::BindDst(backBuffer);
    oracle::clipping = false;
    r.row = row;
    r.spanXStart = xStart;
    r.spanShadeStart = shadeStart;
    r.spanXEnd = xEnd;
    r.spanShadeEnd = shadeEnd;
    oracle::DrawShadedSpan();
  }
  void ShadedTriangle(int32_t x0, int32_t y0, int32_t s0, int32_t x1, int32_t y1, int32_t s1,
                      int32_t x2, int32_t y2, int32_t s2) {
    shadedRaster.x0 = x0; shadedRaster.y0 = y0; shadedRaster.shade0 = s0;
    shadedRaster.x1 = x1; shadedRaster.y1 = y1; shadedRaster.shade1 = s1;
    shadedRaster.x2 = x2; shadedRaster.y2 = y2; shadedRaster.shade2 = s2;
    DrawShadedTriangle();
  }
  // Texture coordinates have 8 fraction bits, as positions do, so texel 64 is 64 * 256. The
  // texture has to be bound here as well as the target.
  void TexturedSpan(int32_t row, int32_t xs, int32_t us, int32_t vs, int32_t xe, int32_t ue,
                    int32_t ve) {
    envface::TexturedRaster& r = envface::texturedRaster;
    r.target = platform::BindDst(backBuffer);
    r.texture = platform::BindSrc(envface::textureBlock);
    oracle::clipping = false;
    r.row = row;
    r.spanXStart = xs; r.spanUStart = us; r.spanVStart = vs;
    r.spanXEnd = xe; r.spanUEnd = ue; r.spanVEnd = ve;
    oracle::DrawTexturedSpan();
  }
  // Columns of a row that the rasterizer wrote, as [first, last]; {-1, -1} for none.
  std::pair<int, int> Written(int row) const {
    // Gives just the outermost changed columns; a gap between them goes unnoticed, so tests that
    // care compare the pixels too.
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
      if (back[row * 320 + x] != kUntouched) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  std::vector<int> Row(int row, int from, int to) const {
    return std::vector<int>(back + row * 320 + from, back + row * 320 + to + 1);
  }
  int WrittenBytes() const {
    int n = 0;
    for (int i = 0; i < 65536; ++i) n += back[i] != kUntouched;
    return n;
  }
  uint8_t* back = nullptr;
  uint8_t* texture = nullptr;
};

TEST_F(Raster, ShadedSpanCoversOneColumnMoreOnEachSide) {
  // The ends lie 10 pixels apart, which makes 12 pixels, from column (2560 - 1) / 256 = 9 to 20.
  // The shade step is -51,200 / 12 = -4266, rounded toward zero, so the second pixel is (102,400 -
  // 4266) / 512 = 191.
  ShadedSpan(50, 10 * 256, 200 * 512, 20 * 256, 100 * 512);
  EXPECT_EQ(Written(50), std::make_pair(9, 20));
  EXPECT_EQ(Row(50, 9, 20),
            (std::vector<int>{200, 191, 183, 175, 166, 158, 150, 141, 133, 125, 116, 108}));
  // Handed over right to left: the same columns, shaded from the left end.
  ShadedSpan(60, 20 * 256, 200 * 512, 10 * 256, 100 * 512);
  EXPECT_EQ(Written(60), std::make_pair(9, 20));
  // Not the first list reversed: the truncated step now adds up from the other end. The fourth
  // pixel is (51,200 + 3 * 4266) / 512 = 124, where the first span has 125 in that column's mirror
  // place.
  EXPECT_EQ(Row(60, 9, 20),
            (std::vector<int>{100, 108, 116, 124, 133, 141, 149, 158, 166, 174, 183, 191}));
  ShadedSpan(70, 10 * 256, 77 * 512, 30 * 256, 77 * 512);
  for (int v : Row(70, 9, 30)) EXPECT_EQ(v, 77);
}

TEST_F(Raster, ShadedSpansShorterThanAPixel) {
  struct Case {
    int32_t xStart, xEnd;
    std::pair<int, int> columns;
  };
  // The distance is rounded down, so direction matters: +128 gives 0 pixels and nothing is drawn,
  // while -128 gives -1, which is turned round and drawn as 1 + 2 = 3 columns. In the last case
  // 511 / 256 gives 1, and the first column is (2561 - 1) / 256 = 10.
  const Case cases[] = {
      {10 * 256, 10 * 256 + 128, {-1, -1}},  // the end 0 to 255/256 right of the start
      {10 * 256, 10 * 256, {-1, -1}},
      {10 * 256 + 128, 10 * 256, {9, 11}},   // 1/256 to 255/256 left of it: one pixel, 3 drawn
      {10 * 256, 11 * 256, {9, 11}},
      {10 * 256 + 1, 12 * 256, {10, 12}},    // the first column holds the point 1/256 left
  };
  int row = 0;
  for (const Case& c : cases) {
    ShadedSpan(row, c.xStart, 50 * 512, c.xEnd, 60 * 512);
    EXPECT_EQ(Written(row), c.columns) << "span " << c.xStart << " to " << c.xEnd;
    ++row;
  }
}

TEST_F(Raster, ShadedTriangleFillsRowsY0ToY2MinusOne) {
  ShadedTriangle(20, 10, 100, 10, 20, 200, 30, 20, 150);
  EXPECT_EQ(Written(9), std::make_pair(-1, -1));
  // Each row uses the edge points one row further down. For row 10 these are x = 19 with shade 110
  // and x = 21 with shade 105, so 2 + 2 = 4 pixels start at column 18, with a step of -1.25
  // shades.
  EXPECT_EQ(Written(10), std::make_pair(18, 21));
  EXPECT_EQ(Row(10, 18, 21), (std::vector<int>{110, 108, 107, 106}));
  EXPECT_EQ(Written(19), std::make_pair(9, 30));
  EXPECT_EQ(back[19 * 320 + 9], 200);
  EXPECT_EQ(Written(20), std::make_pair(-1, -1));
  for (int row = 10; row <= 19; ++row) EXPECT_NE(Written(row).first, -1) << "row " << row;
}

TEST_F(Raster, ShadedTriangleWithAFlatTop) {
  ShadedTriangle(10, 10, 5, 30, 10, 5, 20, 20, 5);
  // One row down, the edges stand at x = 11 and x = 29, which gives 18 + 2 = 20 pixels from column
  // 10.
  EXPECT_EQ(Written(10), std::make_pair(10, 29));
  EXPECT_EQ(Written(18), std::make_pair(18, 21));
  EXPECT_EQ(Written(19), std::make_pair(-1, -1));  // both ends at the bottom vertex's x
  EXPECT_EQ(Written(20), std::make_pair(-1, -1));
}

TEST_F(Raster, ShadedTriangleOnOneRowDrawsNothing) {
  // The rows run from the top y to the bottom y minus one, an empty range when all three are 50.
  ShadedTriangle(10, 50, 5, 200, 50, 9, 100, 50, 7);
  EXPECT_EQ(WrittenBytes(), 0);
}

TEST_F(Raster, ShadedSortExchangesEqualY) {
  struct Case {
    int32_t y[3];
    int32_t xAfter[3];  // the x values identify which vertex ended where
  };
  // The sort compares 0 with 1, 1 with 2, then 0 with 1 again, and leaves its result in the
  // raster's fields. For y = 9, 5, 5 the x values go 101, 100, 102, then 101, 102, 100, and the
  // last comparison exchanges the equal pair to 102, 101, 100.
  const Case cases[] = {
      {{5, 9, 9}, {100, 102, 101}},  // 1 and 2 exchanged
      {{5, 5, 9}, {100, 101, 102}},  // 0 and 1 exchanged twice: in the order they came
      {{9, 5, 5}, {102, 101, 100}},
      {{7, 3, 5}, {101, 102, 100}},
  };
  for (const Case& c : cases) {
    ShadedTriangle(100, c.y[0], 1, 101, c.y[1], 1, 102, c.y[2], 1);
    EXPECT_EQ(shadedRaster.x0, c.xAfter[0]);
    EXPECT_EQ(shadedRaster.x1, c.xAfter[1]);
    EXPECT_EQ(shadedRaster.x2, c.xAfter[2]);
  }
}

TEST_F(Raster, LaterFacesPaintOverEarlierOnes) {
  ShadedTriangle(50, 50, 10, 150, 50, 10, 100, 150, 10);
  ShadedTriangle(100, 60, 99, 60, 140, 99, 140, 140, 99);
  EXPECT_EQ(back[100 * 320 + 100], 99);
  // Row 55 lies above the second triangle's first row, 60, so the earlier shade must survive
  // there.
  EXPECT_EQ(back[55 * 320 + 100], 10);
}

TEST_F(Raster, TexturedSpanReadsTexelsAlongTheSpan) {
  TexturedSpan(50, 10 * 256, 0, 64 * 256, 20 * 256, 120 * 256, 64 * 256);
  TexturedSpan(51, 20 * 256, 120 * 256, 64 * 256, 10 * 256, 0, 64 * 256);
  TexturedSpan(52, 10 * 256, 120 * 256, 0, 20 * 256, 0, 127 * 256);
  // Over 12 pixels u falls by exactly 10 texels, while v grows by 32,512 / 12 = 2709, rounded
  // toward zero; pixel 3 reads v = 8127 / 256 = 31. The last pixel is one step short of the end,
  // so v stops at 116 and not 127.
  const int diagonal[][2] = {{120, 0}, {110, 10}, {100, 21}, {90, 31}, {80, 42}, {70, 52},
                             {60, 63}, {50, 74},  {40, 84},  {30, 95}, {20, 105}, {10, 116}};
  for (int row : {50, 51, 52}) EXPECT_EQ(Written(row), std::make_pair(9, 20)) << "row " << row;
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(back[50 * 320 + 9 + k], Texel(10 * k, 64)) << "pixel " << k;
    EXPECT_EQ(back[51 * 320 + 9 + k], Texel(10 * k, 64)) << "pixel " << k;
    EXPECT_EQ(back[52 * 320 + 9 + k], Texel(diagonal[k][0], diagonal[k][1])) << "pixel " << k;
  }
}

TEST_F(Raster, TexturedTriangleAtTheLastTexel) {
  const ScreenVertex a{40, 30, 127, 127}, b{90, 80, 127, 127}, c{20, 70, 127, 127};
  // With all corners on the same texel the steps are zero, so each pixel must show the texture's
  // very last byte.
  envface::DrawTexturedFace(a, b, c);
  int written = 0;
  for (int i = 0; i < 65536; ++i)
    if (back[i] != kUntouched) {
      ++written;
      ASSERT_EQ(back[i], Texel(127, 127));
    }
  // The loop above skips untouched bytes and would pass on an empty picture; this makes sure that
  // a triangle was drawn.
  EXPECT_GT(written, 1000);
}

TEST_F(Raster, TexturedSortKeepsEqualY) {
  struct Case {
    int32_t y[3];
    int32_t xAfter[3];
  };
  // The same three comparisons without the exchange of equal y: 9, 5, 5 stops at 101, 102, 100,
  // where the shaded sort goes on to 102, 101, 100.
  const Case cases[] = {
      {{5, 9, 9}, {100, 101, 102}},
      {{9, 5, 5}, {101, 102, 100}},
      {{5, 5, 9}, {100, 101, 102}},
      {{7, 3, 5}, {101, 102, 100}},
  };
  envface::TexturedRaster& r = envface::texturedRaster;
  for (const Case& c : cases) {
    r.x0 = 100; r.y0 = c.y[0]; r.x1 = 101; r.y1 = c.y[1]; r.x2 = 102; r.y2 = c.y[2];
    r.texU0 = r.texV0 = r.texU1 = r.texV1 = r.texU2 = r.texV2 = 0;
    envface::DrawTexturedTriangle();
    EXPECT_EQ(r.x0, c.xAfter[0]);
    EXPECT_EQ(r.x1, c.xAfter[1]);
    EXPECT_EQ(r.x2, c.xAfter[2]);
  }
}

TEST_F(Raster, TrianglesThatReachOutsideAreClippedToTheFrame) {
  // Corners off every side, and negative screen values arriving as 16-bit patterns.
  struct Case {
    int32_t x0, y0, x1, y1, x2, y2;
  };
  // As int16_t, 65535 becomes -1 and 70000 becomes 4464. The shaded fields get the full 32-bit
  // values instead.
  const Case cases[] = {
      {-40, 20, 100, -30, 380, 250},  {0, 0, 319, 0, 160, 199},  {319, 10, 0, 190, 319, 199},
      {65535, 65535, 10, 10, 300, 100}, {160, 100, 70000, 5, 160, 300},
  };
  for (const Case& c : cases) {
    memset(back, kUntouched, 65536);
    ShadedTriangle(c.x0, c.y0, 100, c.x1, c.y1, 200, c.x2, c.y2, 150);
    // Texture coordinates such as 500 and 65535 lie beyond the 128 texels of a row, so this draws
    // with both positions and texels out of range.
    const ScreenVertex a{int16_t(c.x0), int16_t(c.y0), 500, 77};
    const ScreenVertex b{int16_t(c.x1), int16_t(c.y1), 3, 65535};
    const ScreenVertex d{int16_t(c.x2), int16_t(c.y2), 127, 0};
    envface::DrawTexturedFace(a, b, d);
    // Looks at the bytes just behind the frame, where a row past 199 would land.
    for (int i = kFrameBytes; i < 65536; ++i) ASSERT_EQ(back[i], kUntouched) << "offset " << i;
  }
  // Something of a frame-filling triangle is still drawn.
  memset(back, kUntouched, 65536);
  ShadedTriangle(0, 0, 100, 319, 0, 100, 160, 199, 100);
  // The corners at x = 0 and 319 lie outside the raster limits of 1..318, so this triangle takes
  // the clipped way and must still fill the top row from its left edge.
  EXPECT_EQ(Written(0).first, 0);
  EXPECT_GE(Written(0).second, 318);
  EXPECT_EQ(back[100 * 320 + 160], 100);
}

}  // namespace
}  // namespace mask13::test
