// The per-vertex shading of each frame: envface's texture coordinates and litface's light.
#include "engine/normals.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "litface/light.h"
#include "litface/litface.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

// Each coordinate is the low 16 bits of the component plus 64, limited to 127 as an unsigned
// number. So -57 gives 7, while -65 gives -1, which unsigned is 65535 and becomes 127, not 0.
// 65536 + 3 counts as 3 and gives 67. The z of -999 must have no effect.
TEST(TextureCoords, FromTheTurnedNormalsLimitedUnsigned) {
  ResetLoadState(envface::kProgram);
  struct Case {
    int32_t x, y;
    uint16_t u, v;
  };
  const Case cases[] = {{0, 0, 64, 64},      {-64, -64, 0, 0},   {63, 64, 127, 127},
                        {-65, -100, 127, 127}, {-57, -4, 7, 60}, {65536 + 3, -65536, 67, 64}};
  for (int i = 0; i < int(std::size(cases)); ++i) {
    normalSet.rotatedNormals[i] = {cases[i].x, cases[i].y, -999, 0};
  }
  envface::ComputeTextureCoords();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    EXPECT_EQ(scene.screenVertices[i].attr1, cases[i].u) << "x " << cases[i].x;
    EXPECT_EQ(scene.screenVertices[i].attr2, cases[i].v) << "y " << cases[i].y;
  }
}

TEST(TextureCoords, FirstFrame) {
  ResetLoadState(envface::kProgram);
  BuildSineTable();
  ComputeFaceNormals();
  ComputeVertexNormals();
  RotateNormals();
  envface::ComputeTextureCoords();
  // A turned normal with x and y 0 lands on the middle, 64, 64. Vertex 0 gets 7, 60 from x -57 and
  // y -4.
  EXPECT_EQ(scene.screenVertices[73].attr1, 64);
  EXPECT_EQ(scene.screenVertices[73].attr2, 64);
  EXPECT_EQ(scene.screenVertices[0].attr1, 7);
  EXPECT_EQ(scene.screenVertices[0].attr2, 60);
  EXPECT_EQ(scene.screenVertices[77].attr1, 64);
  EXPECT_EQ(scene.screenVertices[77].attr2, 64);
}

// The light is taken from the low 16 bits of z, read as signed: 65536 - 5 counts as -5 and gives
// 105. Both -128 and 128 give 228.
TEST(Light, AbsoluteZPlusAHundred) {
  ResetLoadState(litface::kProgram);
  const int32_t z[] = {0, -128, 128, 127, -1, -129, 65536 - 5};
  const uint16_t want[] = {100, 228, 228, 227, 101, 229, 105};
  for (int i = 0; i < int(std::size(z)); ++i) normalSet.rotatedNormals[i] = {99, 99, z[i], 0};
  // Known values in the other fields show a stray write, and attr1 starts at 0, which no case
  // expects.
  for (ScreenVertex& s : scene.screenVertices) s = {11, 22, 0, 33};
  litface::ComputeLightIntensity();
  for (int i = 0; i < int(std::size(z)); ++i) {
    EXPECT_EQ(scene.screenVertices[i].attr1, want[i]) << "z " << z[i];
    EXPECT_EQ(scene.screenVertices[i].sx, 11);  // nothing else of the vertex is touched
    EXPECT_EQ(scene.screenVertices[i].attr2, 33);
  }
}

TEST(Light, FirstFrameAndTheWholeCycle) {
  ResetLoadState(litface::kProgram);
  BuildSineTable();
  ComputeFaceNormals();
  ComputeVertexNormals();
  for (int frame = 0; frame < 360; ++frame) {
    RotateNormals();
    litface::ComputeLightIntensity();
    if (frame == 0) {
      // At angles 0 the turned z of vertex 73 is -128 and that of vertex 0 is -53, hence 228 and
      // 153; these two and vertex 38 hold for this frame alone.
      EXPECT_EQ(scene.screenVertices[73].attr1, 228);
      EXPECT_EQ(scene.screenVertices[0].attr1, 153);
      EXPECT_EQ(scene.screenVertices[38].attr1, 100);
    }
    for (const ScreenVertex& s : scene.screenVertices) {
      // 100 to 228 is the light for an absolute z of 0 to 128.
      ASSERT_GE(s.attr1, 100);
      ASSERT_LE(s.attr1, 228);
    }
    StepAngles();
  }
}

}  // namespace
}  // namespace mask13::test
