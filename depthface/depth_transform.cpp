#include "depthface/depth_transform.h"

#include "engine/fixed.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace mask13::depthface {

void TransformMesh() {
  // About x, with the sine terms' signs opposite to the other programs' stage.
  LoadStageAngle(scene.angles.angleX);
  const int16_t s = scene.sine, c = scene.cosine;
  for (int i = 0; i < kVertexCount; ++i) {
    const MeshVertex& m = SceneRecord::vertices[i];
    ViewVertex& v = scene.viewVertices[i];
    v.x = m.x;
    v.y = TurnSum16(m.y, c, m.z, s);
    v.z = TurnDiff16(m.z, c, m.y, s);
  }
  TurnAboutY();
  // No turn about z. Projection and depth shade in one pass.
  for (int i = 0; i < kVertexCount; ++i) {
    ProjectVertex(i);
    uint16_t shade = uint16_t(Sub16(scene.depthReference, scene.viewVertices[i].z));
    if (scene.depthScaleFlag == 1) shade = uint16_t(uint16_t(Mul16(int16_t(shade), 15)) >> 4);
    scene.screenVertices[i].attr1 = shade;
  }
}

}  // namespace mask13::depthface
