#include "engine/transform.h"

#include "engine/program.h"
#include "engine/scene.h"
#include "engine/sine.h"

namespace mask13 {

void LoadStageAngle(uint16_t angle) {
  scene.sine = sineTable[angle];
  scene.cosine = sineTable[angle + 90];
}

static void TurnAboutX() {
  LoadStageAngle(scene.angles.angleX);
  const int16_t s = scene.sine, c = scene.cosine;
  for (int i = 0; i < kVertexCount; ++i) {
    const MeshVertex& m = SceneRecord::vertices[i];
    ViewVertex& v = scene.viewVertices[i];
    v.x = m.x;
    v.y = TurnDiff16(m.y, c, m.z, s);  // both from the model's y and z
    v.z = TurnSum16(m.z, c, m.y, s);
  }
}

void TurnAboutY() {
  LoadStageAngle(scene.angles.angleY);
  const int16_t s = scene.sine, c = scene.cosine;
  for (ViewVertex& v : scene.viewVertices) {
    scene.savedX = v.x;
    v.x = TurnSum16(v.x, c, v.z, s);
    v.z = TurnDiff16(v.z, c, scene.savedX, s);
  }
}

void TurnAboutZ() {
  LoadStageAngle(scene.angles.angleZ);
  const int16_t s = scene.sine, c = scene.cosine;
  for (ViewVertex& v : scene.viewVertices) {
    scene.savedX = v.x;
    v.x = TurnSum16(v.x, c, v.y, s);
    v.y = TurnDiff16(v.y, c, scene.savedX, s);
  }
}

void ProjectVertex(int i) {
  const ViewVertex& v = scene.viewVertices[i];
  ScreenVertex& s = scene.screenVertices[i];
  // eyeZ - z is negative for every vertex, so the factor is negative and the
  // negated coordinates below give columns and rows that grow with x and y.
  const int16_t divisor = Sub16(SceneRecord::eyeZ, v.z);
  scene.perspectiveFactor = Lo16(DivTrunc(SceneRecord::projectionScale, divisor));
  s.sx = Add16(Sar16(Mul16(Lo16(-int32_t(v.x)), scene.perspectiveFactor), 8), SceneRecord::centreX);
  s.sy = Add16(Sar16(Mul16(Lo16(-int32_t(v.y)), scene.perspectiveFactor), 8), SceneRecord::centreY);
}

void TransformMesh() {
  TurnAboutX();
  TurnAboutY();
  TurnAboutZ();
  for (int i = 0; i < kVertexCount; ++i) ProjectVertex(i);
}

void StepAngles() {
  uint16_t* const angle[3] = {&scene.angles.angleX, &scene.angles.angleY, &scene.angles.angleZ};
  for (int i = 0; i < program->angleCount; ++i) {
    const uint16_t next = uint16_t(*angle[i] + program->angleSteps[i]);
    *angle[i] = next >= 360 ? 0 : next;
  }
}

}  // namespace mask13
