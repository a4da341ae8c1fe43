#include "engine/clouds.h"

#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/platform.h"

namespace mask13 {

NoiseState noiseState;
uint16_t cloudBlock;

int16_t NextNoise() {
  const uint16_t step = noiseState.stepWord;
  const uint16_t t = uint16_t(noiseState.mixWord + step);
  noiseState.mixWord = Rotl16(t, step & 15);
  noiseState.stepWord = Rotr16(uint16_t(step + 0x1902), 1);
  const int16_t u = int16_t(noiseState.mixWord + noiseState.stepWord);
  return int16_t(Sar16(u, 12) + 1);
}

void ClearCloudSeedRow() {
  FarDst cloud = platform::BindDst(cloudBlock);
  for (int p = kFrameBytes - kFrameWidth; p < kFrameBytes; ++p) cloud[p] = 0;
}

void CloudPass() {
  FarDst dst = platform::BindDst(cloudBlock);
  FarSrc src = platform::BindSrc(cloudBlock);
  // Rows 2..199 move up to 0..197; ascending, so each word is read before it is overwritten.
  MoveDwords(dst, src + 2 * kFrameWidth, (kFrameBytes - 2 * kFrameWidth) / 4);
  // Rows 198 and 199, each pixel from the two above it. The last pixel of a row
  // takes its second source from the first pixel of its own row, already made,
  // so the sources are read through the same binding that writes them.
  for (int p = kFrameBytes - 2 * kFrameWidth; p < kFrameBytes; ++p) {
    const int a = dst[p - 320];
    const int b = dst[p - 319];
    const int h = (a + b) >> 1;
    dst[p] = uint8_t(h + NextNoise());
  }
}

void BuildCloudImage() {
  for (int pass = 0; pass < kCloudPasses; ++pass) CloudPass();
}

void DrawBackground() {
  MoveDwords(platform::BindDst(backBuffer), platform::BindSrc(cloudBlock), kFrameBytes / 4);
}

}  // namespace mask13
