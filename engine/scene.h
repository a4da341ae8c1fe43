// The scene record: the built-in face mesh, the viewer constants, the angles
// and the per-frame vertex arrays that the passes hand on to each other.
#pragma once
#include <stdint.h>

namespace mask13 {

inline constexpr int kVertexCount = 83;
inline constexpr int kFaceCount = 91;

struct MeshFace {  // one triangle; a, b, c is the winding and the corner order
  uint16_t a, b, c;
  uint16_t unused;  // 0 in every face, never read
};

struct MeshVertex {  // model coordinates
  int16_t x, y, z;
};

struct ViewVertex {  // the vertex after this frame's rotation
  int16_t x, y, z;
  int16_t unused;
};

struct ScreenVertex {  // projected position and two shading attributes
  int16_t sx, sy;
  uint16_t attr1, attr2;  // envface: u, v; litface: intensity; depthface: depth shade
};

struct AngleTriple {  // whole degrees, 0..359; depthface turns only x and y
  uint16_t angleX, angleY, angleZ;
};

struct SceneRecord {
  static const MeshFace faces[kFaceCount];
  static const MeshVertex vertices[kVertexCount];
  static constexpr int16_t eyeZ = -120;
  static constexpr int16_t projectionScale = 30720;  // 120 x 256: factor 256 at view z = 0
  static constexpr int16_t centreX = 160;
  static constexpr int16_t centreY = 100;

  // All zero at load but for the two depth values, which ResetLoadState sets.
  uint8_t depthScaleFlag;   // depthface: 1, scale the depth shade by 15/16
  int16_t depthReference;   // depthface 140, the others 90
  int16_t perspectiveFactor;  // 8.8, of the vertex being projected
  AngleTriple angles;
  int16_t sine;    // of the rotation stage in progress, 255 for 1.0
  int16_t cosine;
  ViewVertex viewVertices[kVertexCount];
  ScreenVertex screenVertices[kVertexCount];
  uint16_t drawOrder[kFaceCount];  // face indices, farthest first
  int16_t faceKeys[kFaceCount];    // sum of the corners' view z
  int16_t savedX;  // the x a rotation stage overwrites and still needs
};

extern SceneRecord scene;

}  // namespace mask13
