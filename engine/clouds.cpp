#include "engine/clouds.h"

#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/platform.h"

namespace mask13 {

NoiseState noiseState;
uint16_t cloudBlock;

namespace {

// Makes one row of the picture from the row above it, as a pass makes rows 198
// and 199: each pixel the mean of the two above it plus noise, the last pixel
// taking its second source from the first pixel of its own row.
void MakeCloudRow(FarDst cloud, int row, int above) {
  uint8_t MASK13_SEG_DST* out = cloud + row * kFrameWidth;
  const uint8_t MASK13_SEG_DST* up = cloud + above * kFrameWidth;
  // The words live in locals while the row is made: a byte store could
  // otherwise be any byte of them, and they would go back to memory every pixel.
  uint16_t mixWord = noiseState.mixWord, stepWord = noiseState.stepWord;
  for (int x = 0; x < kFrameWidth - 1; ++x)
    out[x] = uint8_t(((up[x] + up[x + 1]) >> 1) + NoiseStep(mixWord, stepWord));
  out[kFrameWidth - 1] =
      uint8_t(((up[kFrameWidth - 1] + out[0]) >> 1) + NoiseStep(mixWord, stepWord));
  noiseState = {mixWord, stepWord};
}

}  // namespace

int16_t NextNoise() { return NoiseStep(noiseState.mixWord, noiseState.stepWord); }

void ClearCloudSeedRow() {
  FarDst cloud = platform::BindDst(cloudBlock);
  for (int p = kFrameBytes - kFrameWidth; p < kFrameBytes; ++p) cloud[p] = 0;
}

void BuildCloudImage() {
  // The passes make 210 rows, each from the one made before it (the first from
  // the block's last row), and keep the last 200, the newest at the bottom. So
  // each row is made once, where the passes leave it, with the noise in the same
  // order; the first ten, which scroll out again, are made in rows 190..199 and
  // overwritten by the last ten.
  constexpr int kRowsMade = 2 * kCloudPasses;
  constexpr int kRowsLost = kRowsMade - kFrameHeight;
  FarDst cloud = platform::BindDst(cloudBlock);
  int above = kFrameHeight - 1;
  for (int made = 0; made < kRowsMade; ++made) {
    const int row = (made + kFrameHeight - kRowsLost) % kFrameHeight;
    MakeCloudRow(cloud, row, above);
    above = row;
  }
}

void DrawBackground() {
  platform::MoveWords(platform::BindDst(backBuffer), platform::BindSrc(cloudBlock), kFrameBytes / 4);
}

}  // namespace mask13
