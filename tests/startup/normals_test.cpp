// The normals start-up makes: each face's from its winding, each vertex's
// from the faces around it, scaled to the program's length.
#include "engine/normals.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "tests/normal_checks.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

TEST(Normals, IntegerSquareRoot) {
  struct Case {
    int32_t n, root;
  };
  // The root is rounded down: 8100 is 90 squared, so 8192 gives 90 and 8099 gives 89. Negative
  // input gives 0.
  const Case cases[] = {{0, 0},      {1, 1},      {3, 1},         {4, 2},        {8, 2},
                        {9, 3},      {8192, 90},  {8099, 89},     {10000000, 3162},
                        {INT32_MAX, 46340},       {INT32_MIN, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(isqrt(c.n), c.root) << c.n;
  // Checks the definition itself, the largest r whose square is not above n. The range keeps (r +
  // 1) squared far below the 32-bit limit, which it would pass at INT32_MAX.
  for (int32_t n = 0; n < 70000; ++n) {
    const int32_t r = isqrt(n);
    ASSERT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
  }
}

TEST(Normals, FaceNormalsFollowTheWinding) {
  ResetLoadState(litface::kProgram);
  ComputeFaceNormals();
  ExpectVector(normalSet.faceNormals[0], -598, -50, -276, "face 0");
  ExpectVector(normalSet.faceNormals[90], 46, -68, 10, "face 90");
  int towardEye = 0;
  // A face counts as turned toward the eye when its normal's z is negative.
  for (const Normal& n : normalSet.faceNormals) towardEye += n.z < 0;
  EXPECT_EQ(towardEye, 82);
}

TEST(Normals, VertexNormalsOfBothPrograms) {
  struct Case {
    const ProgramDesc* program;
    int vertex;
    int32_t x, y, z;
  };
  const Case cases[] = {
      {&litface::kProgram, 0, -115, -9, -53}, {&litface::kProgram, 73, 0, 0, -128},
      {&envface::kProgram, 0, -57, -4, -26},  {&envface::kProgram, 73, 0, 0, -64},
      {&litface::kProgram, 38, 0, 0, 0},      {&envface::kProgram, 78, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ResetLoadState(*c.program);
    ComputeFaceNormals();
    ComputeVertexNormals();
    ExpectVector(normalSet.vertexNormals[c.vertex], c.x, c.y, c.z, c.program->name);
  }
  // With this mesh no sum ever cancels, so envface's normals are litface's made at length 64.
  ResetLoadState(litface::kProgram);
  ComputeFaceNormals();
  ComputeVertexNormals();
  Normal lit[kVertexCount];
  // normalSet is shared and the next program's normals overwrite it, so litface's are copied out
  // first.
  memcpy(lit, normalSet.vertexNormals, sizeof lit);
  ResetLoadState(envface::kProgram);
  ComputeFaceNormals();
  ComputeVertexNormals();
  // A copy of litface's description with only the length changed, so that any remaining difference
  // from envface would come from how the two sum their faces.
  ProgramDesc lit64 = litface::kProgram;
  lit64.normalLength = 64;
  ResetLoadState(lit64);
  ComputeFaceNormals();
  ComputeVertexNormals();
  Normal lit64Normals[kVertexCount];
  memcpy(lit64Normals, normalSet.vertexNormals, sizeof lit64Normals);
  ResetLoadState(envface::kProgram);
  ComputeFaceNormals();
  ComputeVertexNormals();
  EXPECT_EQ(0, memcmp(lit64Normals, normalSet.vertexNormals, sizeof lit64Normals));
  // Lengths close to 128 for litface.
  for (const Normal& n : lit) {
    const int32_t s = n.x * n.x + n.y * n.y + n.z * n.z;
    // Vertices without a direction, such as 38, have a zero normal and no length to check. The
    // others miss 128 slightly because each component is cut to a whole number.
    if (s) {
      EXPECT_TRUE(s >= 126 * 126 && s <= 129 * 129) << s;
    }
  }
}

TEST(Normals, Normalisation) {
  struct Case {
    int32_t length;
    Vector3 in, out;
  };
  // Each component is multiplied by the length and divided by the whole root, cutting toward zero.
  // (3, 0, 4) has root 5: 384 / 5 gives 76 and 512 / 5 gives 102. (1, 1, 1) has root 1 after
  // rounding down, so every component becomes the full 128.
  const Case cases[] = {
      {128, {3, 0, 4}, {76, 0, 102}},   {128, {-3, 0, -4}, {-76, 0, -102}},
      {128, {2, 3, 6}, {36, 54, 109}},  {128, {1, 1, 1}, {128, 128, 128}},
      {128, {0, 0, 0}, {0, 0, 0}},      {64, {0, 0, -9}, {0, 0, -64}},
      {128, {2334, -2000, 1000}, {92, -79, 39}},
  };
  for (const Case& c : cases) {
    ProgramDesc desc = litface::kProgram;
    desc.normalLength = c.length;
    ResetLoadState(desc);
    // vectorA is both the input and the result.
    normalSet.vectorA = c.in;
    NormaliseVector();
    EXPECT_EQ(normalSet.vectorA.x, c.out.x);
    EXPECT_EQ(normalSet.vectorA.y, c.out.y);
    EXPECT_EQ(normalSet.vectorA.z, c.out.z);
  }
}

TEST(Normals, ACancellingFaceIsLeftOutOnlyInLitface) {
  // A vertex whose two faces have opposite normals, (5, 0, 0) then (-5, 0, 0).
  struct Case {
    const ProgramDesc* program;
    int32_t x;
  };
  // Litface skips the face that would bring the sum to zero, so (5, 0, 0) remains and is scaled to
  // 128; envface adds it and is left with nothing. The sign in litface comes from the face met
  // first.
  for (const Case c : {Case{&litface::kProgram, 128}, Case{&envface::kProgram, 0}}) {
    ResetLoadState(*c.program);
    ComputeFaceNormals();
    // Vertex 0 belongs to faces 0 and 8 only; give them opposite normals, the rest nothing of it.
    for (Normal& n : normalSet.faceNormals) n = {0, 0, 0, 0};
    normalSet.faceNormals[0] = {5, 0, 0, 0};
    normalSet.faceNormals[8] = {-5, 0, 0, 0};
    ComputeVertexNormals();
    ExpectVector(normalSet.vertexNormals[0], c.x, 0, 0, c.program->name);
  }
}

}  // namespace
}  // namespace mask13::test
