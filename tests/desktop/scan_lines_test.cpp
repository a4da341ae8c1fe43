// The VGA monitor look (--crt): the scaler's scan lines held to the model
// written from their description, redrawn in part as in whole, as bright
// on average as the sharp look, and the sharp look where the picture is too
// short for 400 lines.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/scaler/scaler.h"
#include "programs/programs.h"
#include "tests/scan_lines_model.h"

namespace mask13::scaler {
namespace {

// A frame with no symmetry to hide a flip or a swap of rows, and a palette
// whose entries differ in every channel, with an opaque alpha above them.
struct Frame {
  std::vector<uint8_t> screen = std::vector<uint8_t>(kFrameBytes);
  uint32_t colour[kPaletteEntries];
  Frame() {
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x)
        screen[size_t(y * kFrameWidth + x)] = uint8_t((x * 7 + y * 13 + x * y / 5 + (y > 120 ? 90 : 0)) & 0xFF);
    for (int i = 0; i < kPaletteEntries; ++i)
      colour[i] = 0xFF000000u | uint32_t((i * 37) & 0xFF) << 16 | uint32_t(255 - i) << 8 | uint32_t((i * i) & 0xFF);
  }
  // The frame in RGB, as the model reads it.
  std::vector<uint8_t> Rgb() const {
    std::vector<uint8_t> rgb(kFrameBytes * 3);
    for (int i = 0; i < kFrameBytes; ++i) {
      const uint32_t c = colour[screen[size_t(i)]];
      rgb[size_t(i) * 3] = uint8_t(c >> 16);
      rgb[size_t(i) * 3 + 1] = uint8_t(c >> 8);
      rgb[size_t(i) * 3 + 2] = uint8_t(c);
    }
    return rgb;
  }
};

std::vector<uint32_t> Drawn(const Frame& f, Look look, int w, int h, Scaler* kept = nullptr) {
  std::vector<uint32_t> out(size_t(w) * h, 0x12345678u);
  Scaler own(look);
  Scaler& scaler = kept ? *kept : own;
  scaler.Draw(f.screen.data(), f.colour, 0xFF000000u, {out.data(), w * 4, w, h}, true);
  return out;
}

// Each pixel of the target, bars and all, within 1 of the model in each
// channel; the alpha above them stays opaque.
TEST(ScanLines, EachPixelIsTheModelsWithinOne) {
  const Frame f;
  const std::vector<uint8_t> rgb = f.Rgb();
  struct Size {
    int w, h;
  } sizes[] = {
      {1066, 800},   // the shortest picture that has them: two rows a line
      {1280, 960},   // 2.4 rows a line
      {1600, 1200},  // three, the first line's centre on row 1
      {1920, 1080},  // bars left and right
      {1200, 1700},  // bars above and below, 900 rows
      {1111, 1000},  // odd sizes, a fractional scale both ways
      {2880, 2160},
  };
  for (const Size& size : sizes) {
    const std::string what = std::to_string(size.w) + " x " + std::to_string(size.h);
    Scaler scaler(Look::kScanLines);
    const std::vector<uint32_t> out = Drawn(f, Look::kScanLines, size.w, size.h, &scaler);
    EXPECT_FALSE(scaler.sharpInstead()) << what;
    const test::ScanLinesModel model(size.w, size.h);
    int wrong = 0;
    for (int y = 0; y < size.h && wrong < 5; ++y)
      for (int x = 0; x < size.w && wrong < 5; ++x) {
        const uint32_t got = out[size_t(y) * size.w + x];
        uint8_t want[3];
        model.Pixel(rgb.data(), x, y, want);
        const int channels[3] = {int(got >> 16 & 0xFF), int(got >> 8 & 0xFF), int(got & 0xFF)};
        bool ok = got >> 24 == 0xFF;
        for (int c = 0; c < 3; ++c) ok = ok && abs(channels[c] - want[c]) <= 1;
        if (!ok) {
          ++wrong;
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got << std::dec
                        << ", the model gives " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
        }
      }
  }
}

// At two rows a line, each frame row shows as a line's centre, a gap, a
// centre, a gap: the rows of a line alternate bright and dark, and a frame
// row is two lines.
TEST(ScanLines, TwoRowsALineAreALinesCentreAndTheGapBelowIt) {
  const Frame f;
  const int w = 1066, h = 800;
  const std::vector<uint32_t> out = Drawn(f, Look::kScanLines, w, h);
  const Rect p = Fit(w, h);
  ASSERT_EQ(p.h, 800);
  const int x = p.x + 500;  // frame column 150, whole
  for (int y = 0; y < 8; ++y) {
    const uint32_t c = f.colour[f.screen[size_t((y / 4) * kFrameWidth + 150)]], got = out[size_t(y) * w + x];
    for (int shift = 0; shift < 24; shift += 8) {
      const int v = int(c >> shift & 0xFF);
      const int bright = (v * (510 - v) + 127) / 255, dark = (v * v + 127) / 255;
      EXPECT_NEAR(int(got >> shift & 0xFF), y % 2 ? dark : bright, 1) << "row " << y << ", bits " << shift;
    }
  }
}

// A later draw redraws only what changed, as the sharp look does, and the
// target then holds what a whole draw of the new frame would.
TEST(ScanLines, ALaterDrawLeavesWhatAWholeDrawWould) {
  for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1920, 1080}}) {
    const std::string what = std::to_string(w) + " x " + std::to_string(h);
    Frame f;
    std::vector<uint32_t> shown(size_t(w) * h);
    Scaler scaler(Look::kScanLines);
    scaler.Draw(f.screen.data(), f.colour, 0xFF000000u, {shown.data(), w * 4, w, h}, false);
    for (int y = 60; y < 81; ++y)
      for (int x = 100; x < 140; ++x) f.screen[size_t(y * kFrameWidth + x)] ^= 0x5A;
    const Rect r = scaler.Draw(f.screen.data(), f.colour, 0xFF000000u, {shown.data(), w * 4, w, h}, false);
    EXPECT_LT(r.w * r.h, w * h / 4) << what << ": only the rows and columns that changed";
    EXPECT_TRUE(shown == Drawn(f, Look::kScanLines, w, h)) << what << ": a change of the frame";
    f.colour[f.screen[5 * kFrameWidth + 5]] ^= 0x00402010u;
    scaler.Draw(f.screen.data(), f.colour, 0xFF000000u, {shown.data(), w * 4, w, h}, false);
    EXPECT_TRUE(shown == Drawn(f, Look::kScanLines, w, h)) << what << ": a change of the palette";
  }
}

// The lines keep the picture as bright on average as the sharp look,
// within a tenth, in each program's frames and in flat colours from dark
// grey to white.
TEST(ScanLines, ThePictureIsAsBrightOnAverageAsTheSharpLook) {
  std::vector<Frame> frames;
  for (const char* name : {"envface", "litface", "depthface"}) {
    int taken = 0;
    headless::Run(*FindProgram(name), 200, [&](int frame, const uint8_t* screen, const uint8_t* dac) {
      if (frame % 100 != 99) return true;
      Frame& f = frames.emplace_back();
      memcpy(f.screen.data(), screen, kFrameBytes);
      for (int i = 0; i < kPaletteEntries; ++i)
        f.colour[i] = uint32_t(Widen6(dac[3 * i])) << 16 | uint32_t(Widen6(dac[3 * i + 1])) << 8 | Widen6(dac[3 * i + 2]);
      return ++taken < 2;
    });
  }
  for (int grey : {24, 64, 128, 192, 240, 255}) {
    Frame& f = frames.emplace_back();
    std::fill(f.screen.begin(), f.screen.end(), uint8_t(1));
    f.colour[1] = uint32_t(grey) * 0x010101u;
  }
  for (const auto& [w, h] : {std::pair{1066, 800}, std::pair{1280, 960}, std::pair{1920, 1080},
                             std::pair{1600, 1200}, std::pair{1400, 1050}, std::pair{2880, 2160}})
    for (size_t k = 0; k < frames.size(); ++k) {
      auto mean = [&](Look look) {
        const std::vector<uint32_t> out = Drawn(frames[k], look, w, h);
        double sum = 0;
        for (uint32_t c : out) sum += (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
        return sum / double(out.size());
      };
      const double sharp = mean(Look::kSharp), lines = mean(Look::kScanLines);
      EXPECT_NEAR(lines / sharp, 1.0, 0.1) << w << " x " << h << ", picture " << k;
    }
}

// Below 800 rows of picture there are fewer than two rows a line: the
// picture is the sharp look's to the bit, and the scaler says so.
TEST(ScanLines, APictureTooShortForTheLinesIsDrawnSharp) {
  const Frame f;
  for (const auto& [w, h] : {std::pair{1280, 799}, std::pair{960, 720}, std::pair{1066, 799}, std::pair{1065, 1598}, std::pair{320, 240}}) {
    const std::string what = std::to_string(w) + " x " + std::to_string(h);
    Scaler lines(Look::kScanLines), sharp;
    EXPECT_TRUE(Drawn(f, Look::kScanLines, w, h, &lines) == Drawn(f, Look::kSharp, w, h, &sharp)) << what;
    EXPECT_TRUE(lines.sharpInstead()) << what;
    EXPECT_FALSE(sharp.sharpInstead()) << what << ": the sharp look was asked for";
  }
  // Resized tall enough, the lines come.
  Scaler lines(Look::kScanLines);
  Drawn(f, Look::kScanLines, 960, 720, &lines);
  EXPECT_TRUE(Drawn(f, Look::kScanLines, 1280, 960, &lines) == Drawn(f, Look::kScanLines, 1280, 960));
  EXPECT_FALSE(lines.sharpInstead());
}

}  // namespace
}  // namespace mask13::scaler
