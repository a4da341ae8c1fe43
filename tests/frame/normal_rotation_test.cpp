// RotateNormals: the vertex normals turned each frame by the mesh's angles.
#include "engine/normals.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "tests/normal_checks.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

// Two envface rows differ only in angleZ, 4 against 0, and expect the same vector. Vertex 73 at
// 90, 0, 0 goes from z -128 to y 126, not 128, so the wanted values are the routine's integer
// results and not exact trigonometry. Vertex 77 has a zero normal, which must stay zero at any
// angles.
TEST(Normals, RotationFollowsTheMeshStages) {
  struct Case {
    const ProgramDesc* program;
    AngleTriple angles;
    int vertex;
    int32_t x, y, z;
  };
  const Case cases[] = {
      {&litface::kProgram, {0, 0, 0}, 0, -115, -9, -53},
      {&litface::kProgram, {0, 0, 0}, 5, 113, -9, -53},
      {&litface::kProgram, {0, 0, 0}, 73, 0, 0, -128},
      {&litface::kProgram, {90, 0, 0}, 73, 0, 126, 0},
      {&litface::kProgram, {3, 4, 5}, 0, -118, 3, -46},
      {&envface::kProgram, {90, 0, 0}, 73, 0, 63, 0},
      {&envface::kProgram, {3, 5, 4}, 0, -59, -3, -22},
      {&envface::kProgram, {3, 5, 0}, 0, -59, -3, -22},
      {&litface::kProgram, {200, 100, 300}, 77, 0, 0, 0},
  };
  BuildSineTable();
  for (const Case& c : cases) {
    ResetLoadState(*c.program);
    // Face normals come first, because the vertex normals are built from them.
    ComputeFaceNormals();
    ComputeVertexNormals();
    scene.angles = c.angles;
    RotateNormals();
    ExpectVector(normalSet.rotatedNormals[c.vertex], c.x, c.y, c.z, c.program->name);
  }
}

TEST(Normals, RotatedComponentsStayInRangeOverTheCycle) {
  BuildSineTable();
  struct Case {
    const ProgramDesc* program;
    int32_t lowXY, highXY, lowZ, highZ;
  };
  // The bounds suit the shading that follows: envface adds 64 to x and y, so -64 to 63 becomes 0
  // to 127 without limiting. Its z takes no part there and may reach -65.
  const Case cases[] = {{&litface::kProgram, -128, 127, -128, 127},
                        {&envface::kProgram, -64, 63, -65, 63}};
  for (const Case& c : cases) {
    ResetLoadState(*c.program);
    ComputeFaceNormals();
    ComputeVertexNormals();
    for (int frame = 0; frame < 360; ++frame) {
      RotateNormals();
      for (const Normal& n : normalSet.rotatedNormals) {
        ASSERT_GE(n.x, c.lowXY);
        ASSERT_LE(n.x, c.highXY);
        ASSERT_GE(n.y, c.lowXY);
        ASSERT_LE(n.y, c.highXY);
        ASSERT_GE(n.z, c.lowZ);
        ASSERT_LE(n.z, c.highZ);
      }
      // Stepping comes last, so frame 0 is checked at angles 0, 0, 0.
      StepAngles();
    }
  }
}

}  // namespace
}  // namespace mask13::test
