// The cloud background: a still picture made once at start-up by a scrolling
// diffusion, copied under the faces every frame.
#pragma once
#include <stdint.h>

namespace mask13 {

struct NoiseState {  // both 0 at load, never reset; the sequence runs on from pass to pass
  uint16_t mixWord = 0;
  uint16_t stepWord = 0;
};

extern NoiseState noiseState;
extern uint16_t cloudBlock;  // segment of the block holding the CloudImage

inline constexpr int kCloudPasses = 105;

// Advances the noise generator; gives -7..8.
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
