// Rotation of the mesh about x, y and z and its perspective projection; the
// angle step that follows each shown frame.
#pragma once
#include <stdint.h>

#include "engine/fixed.h"

namespace mask13 {

// One turned coordinate, (p x c + q x s) >> 8 or (p x c - q x s) >> 8, with
// 16-bit products of which the low 16 bits count and an arithmetic shift.
constexpr int16_t TurnSum16(int16_t p, int16_t c, int16_t q, int16_t s) {
  return Sar16(Add16(Mul16(p, c), Mul16(q, s)), 8);
}
constexpr int16_t TurnDiff16(int16_t p, int16_t c, int16_t q, int16_t s) {
  return Sar16(Sub16(Mul16(p, c), Mul16(q, s)), 8);
}

// Rotates the 83 model vertices by the current angles into viewVertices and
// projects them into sx, sy of screenVertices. First in every frame.
void TransformMesh();
// Adds each angle's step, wrapping to 0 at 360. After the frame is shown.
void StepAngles();

// The pieces that the depth-cued transform shares.
void LoadStageAngle(uint16_t angle);  // scene.sine and scene.cosine
void TurnAboutY();                    // in place on all view vertices
void TurnAboutZ();
void ProjectVertex(int i);            // sx, sy of vertex i from its view vertex

}  // namespace mask13
