#include "tests/oracle/literal_forms.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

class Clouds : public MachineTest {};

TEST_F(Clouds, NoiseSequenceFromTheLoadState) {
  const int16_t expected[] = {1, -5, 3, 6, 3, 5, -4, 7, 1, 8, -3, 8};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(NextNoise(), expected[i]) << "value " << i;
    if (i == 1) {
      EXPECT_EQ(noiseState.mixWord, 0x1902);
      EXPECT_EQ(noiseState.stepWord, 0x92C1);
    }
  }
  // Every value lies in -7..8.
  for (int i = 0; i < 67200; ++i) {
    const int16_t v = NextNoise();
    ASSERT_GE(v, -7);
    ASSERT_LE(v, 8);
  }
}

// Replays one pass's noise so the expected pixels can be worked out here.
std::vector<int16_t> NoiseOfOnePass(NoiseState from) {
  const NoiseState saved = noiseState;
  noiseState = from;
  std::vector<int16_t> values(640);
  for (int16_t& v : values) v = NextNoise();
  noiseState = saved;
  return values;
}

TEST_F(Clouds, PassScrollsTwoRowsAndMakesTheNewOnesFromAbove) {
  uint8_t* cloud = Bytes(cloudBlock);
  for (int i = 0; i < kFrameBytes; ++i) cloud[i] = uint8_t((i * 31) ^ (i >> 5));
  std::vector<uint8_t> before(cloud, cloud + kFrameBytes);
  const std::vector<int16_t> noise = NoiseOfOnePass(noiseState);
  oracle::CloudPass();
  EXPECT_EQ(0, memcmp(cloud, before.data() + 640, kFrameBytes - 640)) << "rows 2..199 moved up";
  // Row 198 from row 197 after the move (old row 199); row 199 from the new row 198.
  for (int p = 63360; p < 64000; ++p) {
    // p - 319 is above and right; for the last pixel of a row, the first pixel of its own row.
    const int a = cloud[p - 320], b = cloud[p - 319];
    EXPECT_EQ(cloud[p], uint8_t((a + b) / 2 + noise[p - 63360])) << "offset " << p;
  }
}

TEST_F(Clouds, NewPixelsWrapAtBothEnds) {
  uint8_t* cloud = Bytes(cloudBlock);
  struct Case {
    uint8_t fill;
    bool wantHigh;  // an average of 0 with negative noise wraps to 249..255
  };
  for (const Case c : {Case{0, true}, Case{255, false}}) {
    cloud = Bytes(cloudBlock);
    memset(cloud, c.fill, kFrameBytes);
    noiseState = {};
    const std::vector<int16_t> noise = NoiseOfOnePass(noiseState);
    oracle::CloudPass();
    // Row 198 comes straight from the flat row above it.
    for (int x = 0; x < 320; ++x) {
      const int v = cloud[63360 + x];
      if (c.wantHigh && noise[x] < 0) {
        EXPECT_GE(v, 249);
      }
      if (!c.wantHigh && noise[x] > 0) {
        EXPECT_LE(v, 7);
      }
    }
  }
}

TEST_F(Clouds, LastPixelOfARowTakesTheFirstPixelOfItsOwnRow) {
  uint8_t* cloud = Bytes(cloudBlock);
  memset(cloud, 0, kFrameBytes);
  // Row 199 before the pass becomes row 197: only its last pixel is bright.
  cloud[63999] = 200;
  const std::vector<int16_t> noise = NoiseOfOnePass(noiseState);
  oracle::CloudPass();
  const int first198 = cloud[63360];
  // Pixel 319 of row 198: above it 200, its second source is pixel 0 of row 198.
  EXPECT_EQ(cloud[63679], uint8_t((200 + first198) / 2 + noise[319]));
}

TEST_F(Clouds, TheImageDependsOnlyOnTheLastRowOfTheBlock) {
  uint8_t* cloud = Bytes(cloudBlock);
  std::vector<uint8_t> first;
  for (int variant = 0; variant < 2; ++variant) {
    noiseState = {};
    for (int i = 0; i < kFrameBytes; ++i) cloud[i] = uint8_t(variant ? i * 13 : 255 - i);
    ClearCloudSeedRow();
    BuildCloudImage();
    if (variant == 0) first.assign(cloud, cloud + kFrameBytes);
  }
  EXPECT_EQ(0, memcmp(first.data(), cloud, kFrameBytes));
  EXPECT_EQ(capture::Sha256Hex(cloud, kFrameBytes),
            "cc2ec3f328482ff4fae983d0caa534ea4f81924adb863d6ee502f3f10caa3354");
}

TEST_F(Clouds, BackgroundCopyOverwritesTheWholeFrameOnly) {
  uint8_t* cloud = Bytes(cloudBlock);
  uint8_t* back = Bytes(backBuffer);
  for (int i = 0; i < 65536; ++i) {
    cloud[i] = uint8_t(i ^ 0x5A);
    back[i] = 0x11;
  }
  DrawBackground();
  EXPECT_EQ(0, memcmp(back, cloud, kFrameBytes));
  for (int i = kFrameBytes; i < 65536; ++i) ASSERT_EQ(back[i], 0x11) << "offset " << i;
}

}  // namespace
}  // namespace mask13::test
