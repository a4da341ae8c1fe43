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

void BuildHighlightTexture() {
  FarDst texture = platform::BindDst(textureBlock);
  FarSrc cloud = platform::BindSrc(cloudBlock);
  for (int32_t y = 0; y < kTextureSize; ++y)
    for (int32_t x = 0; x < kTextureSize; ++x) {
      const int32_t dx = 64 - x, dy = 64 - y;  // the spot's centre is texel (64, 64)
      const int32_t d = isqrt(dx * dx + dy * dy);  // 0..90
      const uint8_t s = uint8_t(sineTable[d]);
      const uint8_t t = uint8_t(uint8_t(~s) - 20);  // 235 - s, wrapping to 255..236 past s = 235
      const uint16_t k = cloud[y * kFrameWidth + x] >> 1;
      const uint16_t texel = uint16_t(t + k);
      texture[y * kTextureSize + x] = texel > 255 ? 255 : uint8_t(texel);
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
