#include "litface/light.h"

#include "engine/fixed.h"
#include "engine/normals.h"
#include "engine/scene.h"

namespace mask13::litface {

void ComputeLightIntensity() {
  for (int i = 0; i < kVertexCount; ++i) {
    int16_t z = Lo16(normalSet.rotatedNormals[i].z);
    if (z < 0) z = Lo16(-int32_t(z));  // toward the eye or away from it, the same light
    scene.screenVertices[i].attr1 = uint16_t(Add16(z, 100));
  }
}

}  // namespace mask13::litface
