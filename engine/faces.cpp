#include "engine/faces.h"

#include "engine/fixed.h"
#include "engine/program.h"
#include "engine/scene.h"

namespace mask13 {

void SortFaces() {
  for (int i = 0; i < kFaceCount; ++i) scene.drawOrder[i] = uint16_t(i);
  for (int f = 0; f < kFaceCount; ++f) {
    const MeshFace& face = SceneRecord::faces[f];
    scene.faceKeys[f] = Add16(Add16(scene.viewVertices[face.a].z, scene.viewVertices[face.b].z),
                              scene.viewVertices[face.c].z);
  }
  OrderByStableSort(scene.faceKeys, scene.drawOrder, kFaceCount);
}

// Rising order of this digit is falling order of the signed key: flipping the
// sign bit makes the order unsigned, flipping the rest reverses it.
static inline uint8_t FallingDigit(int16_t key, int shift) {
  return uint8_t((uint16_t(key) ^ 0x7FFF) >> shift);
}

// A least-significant-digit radix sort, low byte then high byte. Each pass is
// stable, so entries with equal keys keep the order they came in, the only
// thing the bubble passes of the original keep for them too; both end sorted
// by falling key, so both leave the same order.
void OrderByStableSort(const int16_t* keys, uint16_t* order, int count) {
  static uint16_t spare[kFaceCount];
  static uint8_t start[256];  // count is at most 91, so every position fits a byte
  uint16_t* from = order;
  uint16_t* to = spare;
  for (int shift = 0; shift < 16; shift += 8) {
    for (uint8_t& s : start) s = 0;
    for (int i = 0; i < count; ++i) ++start[FallingDigit(keys[from[i]], shift)];
    uint8_t at = 0;
    for (uint8_t& s : start) {
      const uint8_t n = s;
      s = at;
      at = uint8_t(at + n);
    }
    for (int i = 0; i < count; ++i) to[start[FallingDigit(keys[from[i]], shift)]++] = from[i];
    uint16_t* const t = from;
    from = to;
    to = t;
  }
  // Two passes: the result is back in order.
}

void DrawFaces() {
  for (int n = 0; n < kFaceCount; ++n) {
    const MeshFace& face = SceneRecord::faces[scene.drawOrder[n]];
    program->drawTriangle(scene.screenVertices[face.a], scene.screenVertices[face.b],
                          scene.screenVertices[face.c]);
  }
}

}  // namespace mask13
