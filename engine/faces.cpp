#include "engine/faces.h"

#include "engine/fixed.h"
#include "engine/program.h"
#include "engine/scene.h"

namespace mask13 {

namespace {

// The order the last frame left, 0..90 before the first. The faces turn a few
// degrees a frame, so it is nearly this frame's order already.
struct FaceOrder {
  uint16_t face[kFaceCount];
  constexpr FaceOrder() : face() {
    for (int i = 0; i < kFaceCount; ++i) face[i] = uint16_t(i);
  }
};
constinit FaceOrder lastOrder;

}  // namespace

void SortFaces() {
  for (int f = 0; f < kFaceCount; ++f) {
    const MeshFace& face = SceneRecord::faces[f];
    scene.faceKeys[f] = Add16(Add16(scene.viewVertices[face.a].z, scene.viewVertices[face.b].z),
                              scene.viewVertices[face.c].z);
  }
  OrderByFallingKey(scene.faceKeys, lastOrder.face, kFaceCount);
  for (int i = 0; i < kFaceCount; ++i) scene.drawOrder[i] = lastOrder.face[i];
}

// Insertion from whatever order the entries come in. Each face's place is one
// number, its key's falling order above its index: no two are equal, so the
// result is the one order by falling key with ties by rising index, the order
// the bubble passes leave from 0..count-1, wherever the entries started.
void OrderByFallingKey(const int16_t* keys, uint16_t* order, int count) {
  static uint32_t place[kFaceCount];
  for (int f = 0; f < count; ++f)  // flipping the sign bit and the rest reverses the signed order
    place[f] = uint32_t(uint16_t(keys[f]) ^ 0x7FFF) << 7 | uint32_t(f);
  for (int i = 1; i < count; ++i) {
    const uint16_t face = order[i];
    const uint32_t p = place[face];
    int j = i;
    for (; j > 0 && place[order[j - 1]] > p; --j) order[j] = order[j - 1];
    order[j] = face;
  }
}

void DrawFaces() {
  for (int n = 0; n < kFaceCount; ++n) {
    const MeshFace& face = SceneRecord::faces[scene.drawOrder[n]];
    program->drawTriangle(scene.screenVertices[face.a], scene.screenVertices[face.b],
                          scene.screenVertices[face.c]);
  }
}

}  // namespace mask13
