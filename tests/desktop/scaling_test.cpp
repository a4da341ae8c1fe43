// The picture's shape and place in the window, and the sharp scale that
// draws it there.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/scaler/scaler.h"

namespace mask13::scaler {
namespace {

TEST(Scaling, TheFourByThreeAreaIsCentredWithBarsAround) {
  struct Case {
    const char* name;
    int outW, outH;
    Rect picture;
  } cases[] = {
      {"the first window at 2x", 640, 480, {0, 0, 640, 480}},
      {"the first window at 3x", 960, 720, {0, 0, 960, 720}},
      {"one VGA pixel per column", 320, 240, {0, 0, 320, 240}},
      {"a wide window: bars left and right", 900, 500, {116, 0, 667, 500}},
      {"a tall window: bars above and below", 640, 800, {0, 160, 640, 480}},
      {"full HD", 1920, 1080, {240, 0, 1440, 1080}},
      {"4K", 3840, 2160, {480, 0, 2880, 2160}},
      {"a window squeezed to nothing", 0, 0, {0, 0, 1, 1}},
      {"a sliver", 1, 200, {0, 99, 1, 1}},
  };
  for (const Case& c : cases) {
    const Rect r = Fit(c.outW, c.outH);
    EXPECT_EQ(r.x, c.picture.x) << c.name;
    EXPECT_EQ(r.y, c.picture.y) << c.name;
    EXPECT_EQ(r.w, c.picture.w) << c.name;
    EXPECT_EQ(r.h, c.picture.h) << c.name;
  }
}

// Along one axis, every frame pixel covers the same width of output, to
// 1/256 of a pixel; an edge between two frame pixels blends at most one
// output pixel, and only those two frame pixels.
TEST(Scaling, EveryFramePixelComesOutEquallyWideWithOnePixelOfBlendAtEachEdge) {
  for (int from : {kFrameWidth, kFrameHeight})
    for (int to = from; to <= 4000; to += (to < from + 40 ? 1 : 13)) {
      const AxisMap map = MapAxis(from, to);
      ASSERT_EQ(map.source.size(), size_t(to));
      std::vector<double> cover(size_t(from), 0.0);
      std::vector<int> blends(size_t(from), 0);
      for (int i = 0; i < to; ++i) {
        const int s = map.source[size_t(i)], w = map.weight[size_t(i)];
        ASSERT_GE(s, 0);
        ASSERT_LT(s + (w < 256), from) << to << " pixels for " << from << ", output " << i;
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 256);
        if (i > 0) {
          ASSERT_GE(s, map.source[size_t(i - 1)]) << "the order of frame pixels";
        }
        cover[size_t(s)] += w / 256.0;
        if (w < 256) {
          cover[size_t(s + 1)] += 1 - w / 256.0;
          ++blends[size_t(s)];
        }
      }
      const double ideal = double(to) / from;
      for (int s = 0; s < from; ++s) {
        ASSERT_NEAR(cover[size_t(s)], ideal, 1.01 / 256) << to << " pixels for " << from << ", frame pixel " << s;
        ASSERT_LE(blends[size_t(s)], 1) << to << " pixels for " << from << ", edge after " << s;
      }
    }
}

TEST(Scaling, AnOutputSmallerThanTheFrameTakesThePixelAtEachCentre) {
  const AxisMap map = MapAxis(kFrameWidth, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(map.weight[size_t(i)], 256);
    EXPECT_EQ(map.source[size_t(i)], int(floor((i + 0.5) * 3.2))) << i;
  }
}

TEST(Scaling, MixingKeepsEachChannelApartAndAColourWithItselfExact) {
  for (uint32_t c : {0u, 0xFFFFFFFFu, 0x00FF00FFu, 0x80402010u, 0xFF000000u})
    for (uint32_t w : {1u, 77u, 128u, 255u, 256u}) EXPECT_EQ(Mix(c, c, w), c) << std::hex << c << " " << w;
  EXPECT_EQ(Mix(0x00FF0000u, 0x000000FFu, 128), 0x007F007Fu);  // red half, blue half, nothing spills
  EXPECT_EQ(Mix(0xFF00FF00u, 0x00FF00FFu, 64), 0x3FBF3FBFu);
  EXPECT_EQ(Mix(0x11223344u, 0x55667788u, 256), 0x11223344u);
}

// A frame in which every pixel has its own colour, through a palette whose
// channels differ, so a flip, a swap or a shift cannot pass.
struct Fixture {
  std::vector<uint8_t> screen = std::vector<uint8_t>(kFrameBytes);
  uint32_t colour[kPaletteEntries];
  Fixture() {
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) screen[size_t(y * kFrameWidth + x)] = uint8_t((x * 7 + y * 13 + x * y) & 0xFF);
    for (int i = 0; i < kPaletteEntries; ++i)
      colour[i] = 0xFF000000u | uint32_t((i * 37) & 0xFF) << 16 | uint32_t((255 - i)) << 8 | uint32_t((i * i) & 0xFF);
  }
  uint32_t At(int x, int y) const { return colour[screen[size_t(y * kFrameWidth + x)]]; }
};

// The share of frame pixel s (of n) in output pixel i (of `to`): the length
// of their overlap, the output pixel being one long.
double Overlap(int s, int n, int i, int to) {
  const double a = double(s) * to / n, b = double(s + 1) * to / n;
  return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i)));
}

// Each output pixel shows the frame pixels under it in the shares they
// cover, worked out here with real numbers: exactly one colour where one
// frame pixel covers it whole, within 2 of the mixture at an edge.
TEST(Scaling, EachOutputPixelShowsTheFramePixelsUnderItInTheirShares) {
  const Fixture f;
  constexpr uint32_t kBlack = 0xFF000000u;
  struct Size {
    int w, h;
  } sizes[] = {{320, 240}, {640, 480}, {960, 720}, {780, 400}, {560, 590}, {1920, 1080}, {333, 251}};
  for (const Size& size : sizes) {
    const std::string what = std::to_string(size.w) + " x " + std::to_string(size.h);
    std::vector<uint32_t> out(size_t(size.w) * size.h, 0x12345678u);
    Scaler scaler;
    scaler.Draw(f.screen.data(), f.colour, kBlack, {out.data(), size.w * 4, size.w, size.h}, true);
    const Rect p = Fit(size.w, size.h);
    ASSERT_EQ(scaler.picture().x, p.x);
    ASSERT_EQ(scaler.picture().w, p.w);
    int wrong = 0;
    for (int y = 0; y < size.h && wrong < 5; ++y)
      for (int x = 0; x < size.w && wrong < 5; ++x) {
        const uint32_t got = out[size_t(y) * size.w + x];
        const int px = x - p.x, py = y - p.y;
        if (px < 0 || py < 0 || px >= p.w || py >= p.h) {
          if (got != kBlack) {
            ++wrong;
            ADD_FAILURE() << what << ": bar pixel " << x << "," << y << " is " << std::hex << got;
          }
          continue;
        }
        double mix[4] = {0, 0, 0, 0};
        int under = 0;
        for (int sy = py * kFrameHeight / p.h; sy < kFrameHeight && sy * p.h < (py + 1) * kFrameHeight; ++sy)
          for (int sx = px * kFrameWidth / p.w; sx < kFrameWidth && sx * p.w < (px + 1) * kFrameWidth; ++sx) {
            const double share = Overlap(sx, kFrameWidth, px, p.w) * Overlap(sy, kFrameHeight, py, p.h);
            if (share <= 0) continue;
            ++under;
            for (int c = 0; c < 4; ++c) mix[c] += share * ((f.At(sx, sy) >> (8 * c)) & 0xFF);
          }
        for (int c = 0; c < 4; ++c) {
          const int channel = int((got >> (8 * c)) & 0xFF);
          const bool ok = under == 1 ? channel == int(lround(mix[c])) : fabs(channel - mix[c]) <= 2.0;
          if (!ok) {
            ++wrong;
            ADD_FAILURE() << what << ": pixel " << x << "," << y << " channel " << c << " is " << channel
                          << ", the frame pixels under it give " << mix[c] << " (" << under << " of them)";
            break;
          }
        }
      }
  }
}

// A draw after the first redraws only the output pixels that show what
// changed, and gives their area, so a display can be sent just that; the
// target then holds what a whole draw of the new frame would.
TEST(Scaling, ALaterDrawRedrawsOnlyWhatChanged) {
  struct Size {
    int w, h;
  } sizes[] = {{640, 480}, {780, 400}, {1920, 1080}, {100, 75}};
  for (const Size& size : sizes) {
    const std::string what = std::to_string(size.w) + " x " + std::to_string(size.h);
    Fixture f;
    const Target t = {nullptr, size.w * 4, size.w, size.h};
    std::vector<uint32_t> shown(size_t(size.w) * size.h, 0x12345678u);
    Scaler scaler;
    Rect r = scaler.Draw(f.screen.data(), f.colour, 0, {shown.data(), t.pitch, t.w, t.h}, false);
    EXPECT_EQ(r.w * r.h, size.w * size.h) << what << ": the first draw is whole, bars and all";
    const std::vector<uint32_t> before = shown;

    r = scaler.Draw(f.screen.data(), f.colour, 0, {shown.data(), t.pitch, t.w, t.h}, false);
    EXPECT_EQ(r.w * r.h, 0) << what << ": the same frame again";
    EXPECT_TRUE(shown == before) << what;

    // Frame columns 100..139 of rows 60..79 change.
    for (int y = 60; y < 80; ++y)
      for (int x = 100; x < 140; ++x) ++f.screen[size_t(y * kFrameWidth + x)];
    r = scaler.Draw(f.screen.data(), f.colour, 0, {shown.data(), t.pitch, t.w, t.h}, false);
    std::vector<uint32_t> fresh(shown.size(), 0x12345678u);
    Scaler other;
    other.Draw(f.screen.data(), f.colour, 0, {fresh.data(), t.pitch, t.w, t.h}, true);
    EXPECT_TRUE(shown == fresh) << what << ": the target differs from a whole draw of the new frame";
    const Rect p = scaler.picture();
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x)
        if (before[size_t(y) * size.w + x] != fresh[size_t(y) * size.w + x]) {
          ASSERT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) << what << ": " << x << "," << y;
        }
    EXPECT_GE(r.x, p.x + 100 * p.w / kFrameWidth - 1) << what;
    EXPECT_LE(r.x + r.w, p.x + (140 * p.w + kFrameWidth - 1) / kFrameWidth + 1) << what;
    EXPECT_GE(r.y, p.y + 60 * p.h / kFrameHeight - 1) << what;
    EXPECT_LE(r.y + r.h, p.y + (80 * p.h + kFrameHeight - 1) / kFrameHeight + 1) << what;

    // A palette entry that changes may be anywhere.
    f.colour[17] ^= 0x00010000u;
    r = scaler.Draw(f.screen.data(), f.colour, 0, {shown.data(), t.pitch, t.w, t.h}, false);
    EXPECT_EQ(r.w * r.h, size.w * size.h) << what << ": a new palette";
  }
}

// Rows of the target lie `pitch` bytes apart, which may be more than the
// width: the same rows come out, and nothing past a row's end is written.
TEST(Scaling, RowsFollowThePitch) {
  const Fixture f;
  const int w = 640, h = 480, padded = w + 24;
  std::vector<uint32_t> tight(size_t(w) * h), loose(size_t(padded) * h, 0x12345678u);
  Scaler a, b;
  a.Draw(f.screen.data(), f.colour, 0, {tight.data(), w * 4, w, h}, true);
  b.Draw(f.screen.data(), f.colour, 0, {loose.data(), padded * 4, w, h}, true);
  for (int y = 0; y < h; ++y) {
    ASSERT_EQ(memcmp(&tight[size_t(y) * w], &loose[size_t(y) * padded], size_t(w) * 4), 0) << "row " << y;
    for (int x = w; x < padded; ++x) ASSERT_EQ(loose[size_t(y) * padded + x], 0x12345678u) << "row " << y;
  }
}

TEST(Scaling, TheFirstWindowIsTheLargestMultipleThatFitsComfortably) {
  struct Case {
    int usableW, usableH, scale;
  } cases[] = {
      {800, 600, 2},   {1024, 768, 2},  {1280, 800, 3},  {1920, 1040, 3}, {2560, 1400, 5},
      {3840, 2120, 7}, {640, 480, 1},   {320, 200, 1},   {7680, 4280, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialScale(c.usableW, c.usableH), c.scale) << c.usableW << " x " << c.usableH;
}

TEST(Scaling, DacComponentsWidenAsAVgaShowsThem) {
  struct Case {
    uint8_t v6, v8;
  } cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  for (const Case& c : cases) EXPECT_EQ(Widen6(c.v6), c.v8) << int(c.v6);
  for (int v = 1; v < 64; ++v) EXPECT_GT(Widen6(uint8_t(v)), Widen6(uint8_t(v - 1))) << v;
}

}  // namespace
}  // namespace mask13::scaler
