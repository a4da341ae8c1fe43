#include "engine/faces.h"

#include "engine/driver.h"
#include "engine/fixed.h"
#include "engine/scene.h"

namespace mask13 {

void SortFaces() {
  for (int i = 0; i < kFaceCount; ++i) scene.drawOrder[i] = uint16_t(i);
  for (int f = 0; f < kFaceCount; ++f) {
    const MeshFace& face = SceneRecord::faces[f];
    scene.faceKeys[f] = Add16(Add16(scene.viewVertices[face.a].z, scene.viewVertices[face.b].z),
                              scene.viewVertices[face.c].z);
  }
  // Bubble passes over the whole range until one makes no swap; only a
  // strictly smaller key moves back, so ties never change places.
  for (;;) {
    int swaps = 0;
    for (int i = 0; i < kFaceCount - 1; ++i) {
      const uint16_t p = scene.drawOrder[i], q = scene.drawOrder[i + 1];
      if (scene.faceKeys[p] < scene.faceKeys[q]) {
        scene.drawOrder[i] = q;
        scene.drawOrder[i + 1] = p;
        ++swaps;
      }
    }
    if (swaps == 0) break;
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
