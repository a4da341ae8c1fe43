#include "envface/highlight.h"

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/fixed.h"
#include "engine/normals.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/sine.h"

namespace mask13::envface {

uint16_t textureBlock;

namespace {

// The texel at distance d (0..90) from the spot's centre over a cloud byte.
inline uint8_t HighlightTexel(int32_t d, uint8_t cloudByte) {
  const uint8_t s = uint8_t(sineTable[d]);
  const uint8_t t = uint8_t(uint8_t(~s) - 20);  // 235 - s, wrapping to 255..236 past s = 235
  const uint16_t texel = uint16_t(t + (cloudByte >> 1));  // at most 382
  // Above 255, bit 8 is set and spreads over the low byte: 255, with no branch.
  return uint8_t(texel | -(texel >> 8));
}

}  // namespace

void BuildHighlightTexture() {
  FarDst texture = platform::BindDst(textureBlock);
  FarSrc cloud = platform::BindSrc(cloudBlock);
  for (int32_t y = 0; y < kTextureSize; ++y) {
    const int32_t dy = 64 - y;
    int32_t d = isqrt(64 * 64 + dy * dy);  // the distance of column 0
    for (int32_t x = 0; x < kTextureSize; ++x) {
      const int32_t dx = 64 - x, n = dx * dx + dy * dy;
      // One column on, the distance changes by at most 1, so the root is d - 1,
      // d or d + 1; kept to d * d <= n < (d + 1) * (d + 1), d is isqrt(n).
      d += (d + 1) * (d + 1) <= n;
      d -= d * d > n;
      texture[y * kTextureSize + x] = HighlightTexel(d, cloud[y * kFrameWidth + x]);
    }
  }
}

void ComputeTextureCoords() {
  for (int i = 0; i < kVertexCount; ++i) {
    const Normal& n = normalSet.rotatedNormals[i];
    scene.screenVertices[i].attr1 = LimitTexel(uint16_t(Add16(Lo16(n.x), 64)));
    scene.screenVertices[i].attr2 = LimitTexel(uint16_t(Add16(Lo16(n.y), 64)));
  }
}

}  // namespace mask13::envface
