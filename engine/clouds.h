// The cloud background: a still picture made once at start-up by a scrolling
// diffusion, copied under the faces every frame.
#pragma once
#include <stdint.h>

#include "engine/fixed.h"

namespace mask13 {

struct NoiseState {  // both 0 at load, never reset; the sequence runs on from pass to pass
  uint16_t mixWord = 0;
  uint16_t stepWord = 0;
};

extern NoiseState noiseState;
extern uint16_t cloudBlock;  // segment of the block holding the CloudImage

inline constexpr int kCloudPasses = 105;

// One step of the noise generator on its two words, wherever they are held
// (the picture is made with them in locals); gives -7..8.
inline int16_t NoiseStep(uint16_t& mixWord, uint16_t& stepWord) {
  const uint16_t step = stepWord;
  const uint16_t t = uint16_t(mixWord + step);
  mixWord = Rotl16(t, step & 15);
  stepWord = Rotr16(uint16_t(step + 0x1902), 1);
  const int16_t u = int16_t(mixWord + stepWord);
  return int16_t(Sar16(u, 12) + 1);
}
// Advances the generator held in noiseState; gives -7..8.
int16_t NextNoise();
// Clears the last row of the cloud block, the only one of its starting bytes
// that reaches the picture, so every machine builds the same picture.
void ClearCloudSeedRow();
// The picture of the 105 passes of start-up, each of which moves the picture
// up two rows and makes two new rows at the bottom; here each new row is made
// once, where the passes leave it.
void BuildCloudImage();
// Copies the CloudImage over the whole back buffer. Every frame, before the faces.
void DrawBackground();

}  // namespace mask13
