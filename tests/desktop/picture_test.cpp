// The picture's colours, shape and place in the window.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "platform/desktop/picture.h"

namespace mask13::desktop {
namespace {

TEST(Picture, DacComponentsWidenAsAVgaShowsThem) {
  struct Case {
    uint8_t v6, v8;
  } cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  for (const Case& c : cases) EXPECT_EQ(Widen6(c.v6), c.v8) << int(c.v6);
  for (int v = 1; v < 64; ++v) EXPECT_GT(Widen6(uint8_t(v)), Widen6(uint8_t(v - 1))) << v;
}

TEST(Picture, FramePixelsGoThroughTheDacInPlace) {
  // Asymmetric: each colour index is used at one place only, and the DAC
  // gives red, green and blue distinct levels, so a swap or a flip shows.
  std::vector<uint8_t> screen(kFrameWidth * kFrameHeight, 0);
  uint8_t dac[768] = {};
  dac[3 * 7 + 0] = 63;   // 7: pure red
  dac[3 * 9 + 2] = 63;   // 9: pure blue
  dac[3 * 200 + 0] = 1;  // 200: three different levels
  dac[3 * 200 + 1] = 32;
  dac[3 * 200 + 2] = 62;
  screen[0] = 7;                       // top left
  screen[319] = 9;                     // top right
  screen[199 * 320] = 200;             // bottom left
  screen[5 * 320 + 17] = 200;
  std::vector<uint32_t> out(screen.size(), 0xDEADBEEF);
  ToXrgb(screen.data(), dac, out.data());
  EXPECT_EQ(out[0], 0xFF0000u);
  EXPECT_EQ(out[319], 0x0000FFu);
  EXPECT_EQ(out[199 * 320], 0x0482FBu);
  EXPECT_EQ(out[5 * 320 + 17], 0x0482FBu);
  EXPECT_EQ(out[1], 0u);  // index 0, black
  EXPECT_EQ(out[199 * 320 + 319], 0u);
}

TEST(Picture, TheFourByThreeAreaIsCentredAndPreScaledToAtLeastItsSize) {
  struct Case {
    const char* name;
    int outW, outH, maxTexture;
    Rect picture;
    int stretchX, stretchY;
  } cases[] = {
      {"the first window at 2x", 640, 480, 8192, {0, 0, 640, 480}, 2, 3},
      {"the first window at 3x", 960, 720, 8192, {0, 0, 960, 720}, 3, 4},
      {"one VGA pixel per column", 320, 240, 8192, {0, 0, 320, 240}, 1, 2},
      {"a wide window: bars left and right", 900, 500, 8192, {116, 0, 667, 500}, 3, 3},
      {"a tall window: bars above and below", 640, 800, 8192, {0, 160, 640, 480}, 2, 3},
      {"full HD", 1920, 1080, 8192, {240, 0, 1440, 1080}, 5, 6},
      {"4K", 3840, 2160, 8192, {480, 0, 2880, 2160}, 9, 11},
      {"8K on a renderer that holds 4096", 7680, 4320, 4096, {960, 0, 5760, 4320}, 12, 20},
      {"a window squeezed to nothing", 0, 0, 8192, {0, 0, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    const Layout l = Fit(c.outW, c.outH, c.maxTexture);
    EXPECT_EQ(l.picture.x, c.picture.x) << c.name;
    EXPECT_EQ(l.picture.y, c.picture.y) << c.name;
    EXPECT_EQ(l.picture.w, c.picture.w) << c.name;
    EXPECT_EQ(l.picture.h, c.picture.h) << c.name;
    EXPECT_EQ(l.stretchX, c.stretchX) << c.name;
    EXPECT_EQ(l.stretchY, c.stretchY) << c.name;
  }
}

// How much of each frame row (or column) reaches the output, and how many
// output lines blend two frame rows, when n frame lines pre-scaled by
// `stretch` are sampled bilinearly onto `out` lines, as a GPU does.
struct Spread {
  double minShare = 1e9, maxShare = 0;
  int worstBlends = 0;  // most output lines mixing two frame lines at one boundary
};

Spread Sample(int n, int stretch, int out) {
  const int texels = n * stretch;
  std::vector<double> share(n, 0.0);
  std::vector<int> blends(n, 0);
  for (int y = 0; y < out; ++y) {
    const double v = std::clamp((y + 0.5) * texels / out - 0.5, 0.0, texels - 1.0);
    const int t0 = int(floor(v)), t1 = std::min(t0 + 1, texels - 1);
    const double f = v - t0;
    share[t0 / stretch] += 1 - f;
    share[t1 / stretch] += f;
    if (t0 / stretch != t1 / stretch && f > 1e-9) ++blends[t0 / stretch];
  }
  Spread s;
  // The outermost lines lose half a texel to the clamp at the edge.
  for (int i = 1; i + 1 < n; ++i) {
    s.minShare = std::min(s.minShare, share[i]);
    s.maxShare = std::max(s.maxShare, share[i]);
  }
  for (int b : blends) s.worstBlends = std::max(s.worstBlends, b);
  return s;
}

TEST(Picture, EveryFrameLineComesOutEquallyWideAndSharp) {
  // Nearest-neighbour scaling alone would make lines 2 and 3 output lines
  // high in a 480-line picture; smooth scaling alone would blur each edge
  // over two or more. The pre-scale then smooth shrink gives every line the
  // same share within half a pixel, with at most one blended line per edge.
  for (int outW = 320; outW <= 3000; outW += 7) {
    const int outH = outW * 3 / 4 + (outW % 3);  // shapes a little off 4:3 as well
    const Layout l = Fit(outW, outH, 16384);
    const struct {
      int n, stretch, out;
    } axes[] = {{kFrameWidth, l.stretchX, l.picture.w}, {kFrameHeight, l.stretchY, l.picture.h}};
    for (const auto& a : axes) {
      const Spread s = Sample(a.n, a.stretch, a.out);
      const double ideal = double(a.out) / a.n;
      EXPECT_GE(s.minShare, ideal - 0.5) << outW << " x " << outH << ", " << a.n << " lines";
      EXPECT_LE(s.maxShare, ideal + 0.5) << outW << " x " << outH << ", " << a.n << " lines";
      EXPECT_LE(s.worstBlends, 1) << outW << " x " << outH << ", " << a.n << " lines";
    }
    EXPECT_GE(l.picture.x, 0);
    EXPECT_GE(l.picture.y, 0);
    EXPECT_LE(l.picture.x + l.picture.w, outW);
    EXPECT_LE(l.picture.y + l.picture.h, outH);
    EXPECT_LE(abs(l.picture.w * 3 - l.picture.h * 4), 4) << outW << " x " << outH;  // 4:3 to the pixel
  }
}

TEST(Picture, TheFirstWindowIsTheLargestMultipleThatFitsComfortably) {
  struct Case {
    int usableW, usableH, scale;
  } cases[] = {
      {800, 600, 2},   {1024, 768, 2},  {1280, 800, 3},  {1920, 1040, 3}, {2560, 1400, 5},
      {3840, 2120, 7}, {640, 480, 1},   {320, 200, 1},   {7680, 4280, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialScale(c.usableW, c.usableH), c.scale) << c.usableW << " x " << c.usableH;
}

}  // namespace
}  // namespace mask13::desktop
