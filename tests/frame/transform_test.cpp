/*
 * Checks the transform that turns the mesh by scene.angles and projects it onto the screen, both
 * the shared one and depthface's own, against fixed integer results. The tests work on the global
 * scene: ResetLoadState loads one program's state, the sine table is built before a transform
 * runs, and the angles are then set by hand or moved on by StepAngles. The results are read back
 * from scene.viewVertices and scene.screenVertices. Two tests walk the whole 360-frame cycle, one
 * for the angles alone and one for the limits of the picture.
 */
#include "depthface/depth_transform.h"
#include "depthface/depthface.h"
#include "engine/scene.h"
#include "engine/sine.h"
#include "engine/transform.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

struct VertexCase {
  uint16_t ax, ay, az;
  int vertex;
  int16_t vx, vy, vz;
  int16_t factor;  // 0: not checked
  int16_t sx, sy;
};

void ExpectVertex(const VertexCase& c) {
  const ViewVertex& v = scene.viewVertices[c.vertex];
  const ScreenVertex& s = scene.screenVertices[c.vertex];
  SCOPED_TRACE(testing::Message() << "vertex " << c.vertex << " at " << c.ax << ", " << c.ay
                                  << ", " << c.az);
  EXPECT_EQ(v.x, c.vx);
  EXPECT_EQ(v.y, c.vy);
  EXPECT_EQ(v.z, c.vz);
  EXPECT_EQ(s.sx, c.sx);
  EXPECT_EQ(s.sy, c.sy);
}

TEST(Transform, RotatesAndProjectsKnownVertices) {
  ResetLoadState(litface::kProgram);
  BuildSineTable();
  // The rows fit a scale of factor / -256 about the screen point 160, 100, rounded down. Vertex 26
  // has x -8, and -8 * 393 / 256 is -12.28, which goes to -13 and gives sx 147. At z 0 the factor
  // is -256 and the scale is 1.
  const VertexCase cases[] = {
      {0, 0, 0, 0, -46, 35, 0, -256, 114, 135},
      {0, 0, 0, 26, -8, -54, -42, -393, 147, 17},
      {0, 0, 0, 66, -3, -16, -55, -472, 154, 70},
      {3, 4, 5, 0, -43, 39, 4, -247, 118, 137},
      {90, 0, 0, 0, -46, 0, 35, -198, 124, 100},
      {0, 0, 90, 0, 35, 45, 0, 0, 195, 145},
  };
  for (const VertexCase& c : cases) {
    scene.angles = {c.ax, c.ay, c.az};
    TransformMesh();
    ExpectVertex(c);
    if (c.factor) {
      // The factor is a working value: it holds the last vertex projected; project ours again.
      ProjectVertex(c.vertex);
      EXPECT_EQ(scene.perspectiveFactor, c.factor) << "vertex " << c.vertex;
    }
  }
}

TEST(Transform, DepthCuedTurnsTheOtherWayAndShadesByDepth) {
  ResetLoadState(depthface::kProgram);
  BuildSineTable();
  struct Case {
    VertexCase v;
    uint16_t shade;
  };
  // The shades fit (140 - z) * 15 / 16, rounded down: z -42 gives 182 and then 170, z 52 gives 88
  // and then 82. The opposite turn shows in vertex 0 at angleX 90, where z is -37 and not the 35
  // of the shared transform.
  const Case cases[] = {
      {{0, 0, 0, 0, -46, 36, 0, 0, 114, 136}, 131},
      {{0, 0, 0, 26, -8, -54, -42, 0, 147, 17}, 170},
      {{0, 0, 0, 66, -3, -16, -55, 0, 154, 70}, 182},
      {{3, 4, 0, 26, -11, -56, -40, 0, 143, 16}, 168},
      {{90, 0, 0, 26, -8, -42, 52, 0, 154, 70}, 82},
      {{90, 0, 0, 0, -46, 0, -37, 0, 93, 100}, 165},
  };
  for (const Case& c : cases) {
    scene.angles = {c.v.ax, c.v.ay, 0};
    depthface::TransformMesh();
    ExpectVertex(c.v);
    EXPECT_EQ(scene.screenVertices[c.v.vertex].attr1, c.shade) << "vertex " << c.v.vertex;
  }
  // Unscaled, the shade is the plain difference from the depth reference.
  scene.depthScaleFlag = 0;
  scene.angles = {0, 0, 0};
  depthface::TransformMesh();
  // Vertex 0 has z 0 here, so the 140 comes through whole, where the scaled row above wants 131.
  EXPECT_EQ(scene.screenVertices[0].attr1, 140);
}

TEST(Transform, AnglesStepAndWrapExactlyOnTheCycle) {
  struct Case {
    const ProgramDesc* program;
    AngleTriple from, to;
  };
  const Case cases[] = {
      {&litface::kProgram, {357, 356, 355}, {0, 0, 0}},
      {&litface::kProgram, {0, 0, 0}, {3, 4, 5}},
      {&envface::kProgram, {357, 355, 356}, {0, 0, 0}},
      {&envface::kProgram, {354, 350, 352}, {357, 355, 356}},
      {&depthface::kProgram, {357, 356, 0}, {0, 0, 0}},
      {&depthface::kProgram, {3, 4, 0}, {6, 8, 0}},
  };
  for (const Case& c : cases) {
    ResetLoadState(*c.program);
    scene.angles = c.from;
    StepAngles();
    EXPECT_EQ(scene.angles.angleX, c.to.angleX) << c.program->name;
    EXPECT_EQ(scene.angles.angleY, c.to.angleY) << c.program->name;
    EXPECT_EQ(scene.angles.angleZ, c.to.angleZ) << c.program->name;
  }
  // The triple of angles comes back to 0, 0, 0 after exactly 360 frames and not before.
  for (const ProgramDesc* p : {&litface::kProgram, &envface::kProgram, &depthface::kProgram}) {
    // The steps are 3, 4 and 5 degrees in a program's own order, with no z step in depthface. They
    // return to 0 after 120, 90 and 72 frames, and the first frame common to them is 360, with or
    // without the 72. The loop steps before it tests because the angles start at 0.
    ResetLoadState(*p);
    int frames = 0;
    do {
      StepAngles();
      ++frames;
      ASSERT_LT(scene.angles.angleX, 360);
      ASSERT_LT(scene.angles.angleY, 360);
      ASSERT_LT(scene.angles.angleZ, 360);
    } while (scene.angles.angleX || scene.angles.angleY || scene.angles.angleZ);
    EXPECT_EQ(frames, 360) << p->name;
  }
}

TEST(Transform, EveryFrameOfTheCycleStaysInsideTheFrame) {
  struct Case {
    const ProgramDesc* program;
    Step transform;
    int16_t minX, maxX, minY, maxY;
  };
  const Case cases[] = {
      {&litface::kProgram, TransformMesh, 72, 243, 13, 183},
      {&envface::kProgram, TransformMesh, 72, 243, 13, 183},
      {&depthface::kProgram, depthface::TransformMesh, 73, 244, 14, 183},
  };
  for (const Case& c : cases) {
    ResetLoadState(*c.program);
    BuildSineTable();
    // The starting extremes lie outside any expected position, so the first vertex replaces them.
    int16_t minX = 999, maxX = -999, minY = 999, maxY = -999;
    for (int frame = 0; frame < 360; ++frame) {
      c.transform();
      for (const ScreenVertex& s : scene.screenVertices) {
        minX = std::min(minX, s.sx);
        maxX = std::max(maxX, s.sx);
        minY = std::min(minY, s.sy);
        maxY = std::max(maxY, s.sy);
      }
      for (const ViewVertex& v : scene.viewVertices) ASSERT_EQ(v.unused, 0);
      StepAngles();
    }
    EXPECT_GE(minX, c.minX) << c.program->name;
    EXPECT_LE(maxX, c.maxX) << c.program->name;
    EXPECT_GE(minY, c.minY) << c.program->name;
    EXPECT_LE(maxY, c.maxY) << c.program->name;
  }
}

}  // namespace
}  // namespace mask13::test
