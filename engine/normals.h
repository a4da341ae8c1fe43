// Surface normals: one per face of the mesh, one per vertex scaled to the
// program's normal length, and the per-frame turn of the vertex normals.
#pragma once
#include <stdint.h>

#include "engine/fixed.h"
#include "engine/scene.h"

namespace mask13 {

struct Vector3 {
  int32_t x, y, z;
};

struct Normal {
  int32_t x, y, z;
  int32_t unused;  // stays 0
};

struct NormalSet {
  Vector3 vectorA;   // first edge; the running sum; the operand of NormaliseVector
  Vector3 vectorB;   // second edge
  Vector3 savedSum;  // the running sum before the last face normal (litface)
  Normal faceNormals[kFaceCount];      // not normalised: twice the area in length
  Normal vertexNormals[kVertexCount];  // scaled to the normal length, or zero
  Normal rotatedNormals[kVertexCount]; // vertexNormals turned by this frame's angles
  int32_t rotationSine, rotationCosine, rotationSavedX;
};

extern NormalSet normalSet;

// Digit-by-digit square root in base 2: floor(sqrt(n)) for n >= 0, 0 for n < 0.
int32_t isqrt(int32_t n);
// out = vectorA x vectorB in signed 32-bit arithmetic.
void CrossProduct(Normal& out);
// faceNormals[f] = (P - R) x (Q - R) for the corners P, Q, R of face f. Start-up.
void ComputeFaceNormals();
// vertexNormals[v]: the sum of the normals of the faces around v, scaled. Start-up.
void ComputeVertexNormals();
// vectorA scaled to the normal length, each component truncated toward zero.
void NormaliseVector();
// rotatedNormals from vertexNormals by this frame's angles, stage by stage. Every frame.
void RotateNormals();

// One turned component in 32 bits, (p x c +- q x s) >> 8 with an arithmetic shift.
constexpr int32_t TurnSum32(int32_t p, int32_t c, int32_t q, int32_t s) {
  return Sar32(Add32(Mul32(p, c), Mul32(q, s)), 8);
}
constexpr int32_t TurnDiff32(int32_t p, int32_t c, int32_t q, int32_t s) {
  return Sar32(Sub32(Mul32(p, c), Mul32(q, s)), 8);
}

}  // namespace mask13
