/*
 * Derives a normal for each mesh face and vertex from the fixed model, then turns the vertex
 * normals by the current angles. ComputeFaceNormals must run before ComputeVertexNormals, which
 * sums its results, and both before RotateNormals. The steps pass operands through the shared
 * normalSet, so their calls must not overlap.
 */
#include "engine/normals.h"

#include "engine/program.h"
#include "engine/sine.h"

namespace mask13 {

NormalSet normalSet;

// Settles one root bit per pass, from high to low. For n = 10 the pass with bit 4 leaves rem 6 and
// root 4, and the pass with bit 1 leaves rem 1 and root 3.
int32_t isqrt(int32_t n) {
  int32_t root = 0;
  int32_t rem = n;
  int32_t bit = int32_t(1) << 30;
  for (int i = 0; i < 16; ++i) {
    // Testing rem >= bit first keeps the subtraction from overflowing when n is negative; every
    // pass then fails and the root stays 0.
    if (rem >= bit && rem - bit >= root) {
      rem = rem - bit - root;
      root = int32_t(uint32_t(root) >> 1) | bit;
    } else {
      root = int32_t(uint32_t(root) >> 1);
    }
    bit = int32_t(uint32_t(bit) >> 2);
  }
  return root;
}

void CrossProduct(Normal& out) {
  const Vector3& a = normalSet.vectorA;
  const Vector3& b = normalSet.vectorB;
  out.x = Sub32(Mul32(a.y, b.z), Mul32(a.z, b.y));
  out.y = Sub32(Mul32(a.z, b.x), Mul32(a.x, b.z));
  out.z = Sub32(Mul32(a.x, b.y), Mul32(a.y, b.x));
}

void ComputeFaceNormals() {
  for (int f = 0; f < kFaceCount; ++f) {
    const MeshFace& face = SceneRecord::faces[f];
    const MeshVertex& p = SceneRecord::vertices[face.a];
    const MeshVertex& q = SceneRecord::vertices[face.b];
    const MeshVertex& r = SceneRecord::vertices[face.c];
    // Both edges start at corner r, so exchanging face.a and face.b would reverse the normal.
    normalSet.vectorA = {int32_t(p.x) - r.x, int32_t(p.y) - r.y, int32_t(p.z) - r.z};
    normalSet.vectorB = {int32_t(q.x) - r.x, int32_t(q.y) - r.y, int32_t(q.z) - r.z};
    CrossProduct(normalSet.faceNormals[f]);
  }
}

void ComputeVertexNormals() {
  // An alias, not a copy: NormaliseVector later scales this same vectorA in place.
  Vector3& sum = normalSet.vectorA;
  for (int v = 0; v < kVertexCount; ++v) {
    sum = {0, 0, 0};
    for (int f = 0; f < kFaceCount; ++f) {
      const MeshFace& face = SceneRecord::faces[f];
      if (face.a != v && face.b != v && face.c != v) continue;  // a face counts once
      normalSet.savedSum = sum;
      const Normal& n = normalSet.faceNormals[f];
      // Face normals are added at full length, so larger faces weigh more.
      sum = {Add32(sum.x, n.x), Add32(sum.y, n.y), Add32(sum.z, n.z)};
      // litface leaves out a face normal that would cancel the sum to nothing.
      if (program->skipCancellingFace && sum.x == 0 && sum.y == 0 && sum.z == 0)
        sum = normalSet.savedSum;
    }
    NormaliseVector();
    normalSet.vertexNormals[v] = {sum.x, sum.y, sum.z, 0};
  }
}

void NormaliseVector() {
  Vector3& a = normalSet.vectorA;
  const int32_t s = Add32(Add32(Mul32(a.x, a.x), Mul32(a.y, a.y)), Mul32(a.z, a.z));
  const int32_t length = isqrt(s);
  if (length == 0) {  // exactly when s is 0: the zero vector stays zero
    a = {0, 0, 0};
    return;
  }
  const int32_t target = program->normalLength;
  // With a target of 256, (3, 0, -4) has length 5 and becomes (153, 0, -204).
  a = {MulDivTrunc(a.x, target, length), MulDivTrunc(a.y, target, length),
       MulDivTrunc(a.z, target, length)};
}

// Each call restarts from vertexNormals, so rounding does not build up over frames.
void RotateNormals() {
  NormalSet& ns = normalSet;
  // About x, from the model's vertex normals.
  ns.rotationSine = sineTable[scene.angles.angleX];
  // Cosine is read 90 entries further on, so angles up to 359 need a table reaching index 449.
  ns.rotationCosine = sineTable[scene.angles.angleX + 90];
  for (int i = 0; i < kVertexCount; ++i) {
    const Normal& n = ns.vertexNormals[i];
    Normal& r = ns.rotatedNormals[i];
    r.x = n.x;
    r.y = TurnDiff32(n.y, ns.rotationCosine, n.z, ns.rotationSine);
    r.z = TurnSum32(n.z, ns.rotationCosine, n.y, ns.rotationSine);
  }
  // About y, in place.
  ns.rotationSine = sineTable[scene.angles.angleY];
  ns.rotationCosine = sineTable[scene.angles.angleY + 90];
  for (Normal& r : ns.rotatedNormals) {
    // The next line overwrites r.x, but the z component still needs its old value.
    ns.rotationSavedX = r.x;
    r.x = TurnSum32(r.x, ns.rotationCosine, r.z, ns.rotationSine);
    r.z = TurnDiff32(r.z, ns.rotationCosine, ns.rotationSavedX, ns.rotationSine);
  }
  if (program->normalStages < 3) return;  // envface's texture does not follow the spin about z
  ns.rotationSine = sineTable[scene.angles.angleZ];
  ns.rotationCosine = sineTable[scene.angles.angleZ + 90];
  for (Normal& r : ns.rotatedNormals) {
    ns.rotationSavedX = r.x;
    r.x = TurnSum32(r.x, ns.rotationCosine, r.y, ns.rotationSine);
    r.y = TurnDiff32(r.y, ns.rotationCosine, ns.rotationSavedX, ns.rotationSine);
  }
}

}  // namespace mask13
