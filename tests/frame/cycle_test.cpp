// The cycle of the angles: 360 frames bring every program back to the state
// its start-up left, record by record and block by block, so frame K shows
// what frame K mod 360 shows and a capture may begin there.
#include <string.h>

#include <vector>

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/normals.h"
#include "engine/scene.h"
#include "engine/shaded_raster.h"
#include "engine/sine.h"
#include "envface/textured_raster.h"
#include "programs/programs.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

// What one frame takes from the frames before it. A frame reads the angles,
// the scene's constants, the sine table, the vertex normals, the DAC, the
// cloud block and envface's texture block; start-up alone uses the face
// normals, the normal sums and the noise state, which are compared as well.
// Everything else is working state that each frame writes before it reads
// it, and which after 360 frames holds the last frame's values, not start-up's:
// the scene's view and screen vertices, face keys and draw order, the sine and
// cosine of the rotation stage, the perspective factor and the x a stage
// keeps; the turned normals and their stage's sine, cosine and kept x; the
// rasterizers' set-up and working fields; the back buffer's picture and the
// screen. Spoil below overwrites all of that, so the claim is checked too.
struct Carried {
  SceneRecord scene;   // its working fields cleared
  NormalSet normals;   // the turned normals and their stage values cleared
  std::vector<int16_t> sine;
  NoiseState noise;
  std::vector<uint8_t> dac;
  std::vector<std::vector<uint8_t>> blocks;  // every block whole, the back buffer's picture cleared
};

Carried Take(const ProgramDesc& desc) {
  Carried c;
  memcpy(&c.scene, &scene, sizeof scene);  // bytes, the padding with them
  c.scene.perspectiveFactor = c.scene.sine = c.scene.cosine = c.scene.savedX = 0;
  memset(c.scene.viewVertices, 0, sizeof c.scene.viewVertices);
  memset(c.scene.screenVertices, 0, sizeof c.scene.screenVertices);
  memset(c.scene.drawOrder, 0, sizeof c.scene.drawOrder);
  memset(c.scene.faceKeys, 0, sizeof c.scene.faceKeys);
  memcpy(&c.normals, &normalSet, sizeof normalSet);
  memset(c.normals.rotatedNormals, 0, sizeof c.normals.rotatedNormals);
  c.normals.rotationSine = c.normals.rotationCosine = c.normals.rotationSavedX = 0;
  c.sine.assign(sineTable, sineTable + kSineEntries);
  c.noise = noiseState;
  c.dac.assign(pc::Dac(), pc::Dac() + kPaletteBytes);
  for (int i = 0; i < desc.blockCount; ++i) {
    const uint8_t* bytes = platform::BindSrc(*desc.blocks[i].segment);
    c.blocks.emplace_back(bytes, bytes + desc.blocks[i].paragraphs * 16);
    if (desc.blocks[i].segment == &backBuffer) memset(c.blocks.back().data(), 0, kFrameBytes);
  }
  return c;
}

// Overwrites the working state with a pattern no frame leaves there.
void Spoil() {
  const int16_t spoilt = int16_t(0xA5A5);
  scene.perspectiveFactor = scene.sine = scene.cosine = scene.savedX = spoilt;
  memset(scene.viewVertices, 0xA5, sizeof scene.viewVertices);
  memset(scene.screenVertices, 0xA5, sizeof scene.screenVertices);
  memset(scene.drawOrder, 0xA5, sizeof scene.drawOrder);
  memset(scene.faceKeys, 0xA5, sizeof scene.faceKeys);
  memset(normalSet.rotatedNormals, 0xA5, sizeof normalSet.rotatedNormals);
  normalSet.rotationSine = normalSet.rotationCosine = normalSet.rotationSavedX = spoilt;
  memset(static_cast<void*>(&shadedRaster), 0xA5, sizeof shadedRaster);
  memset(static_cast<void*>(&envface::texturedRaster), 0xA5, sizeof envface::texturedRaster);
  memset(platform::BindDst(backBuffer), 0xA5, kFrameBytes);
  memset(platform::BindDst(kScreenSegment), 0xA5, kFrameBytes);
}

class Cycle : public ::testing::TestWithParam<const ProgramDesc*> {};

TEST_P(Cycle, ThreeHundredSixtyFramesBringBackTheStartUpState) {
  const ProgramDesc& desc = *GetParam();
  host::ScriptedDevices machine;
  machine.PowerOn();
  ASSERT_TRUE(StartProgram(desc));
  const Carried start = Take(desc);
  std::vector<std::vector<uint8_t>> first;
  for (int k = 0; k < kCycleFrames; ++k) {
    RunFrame(desc);
    if (k < 3) first.emplace_back(pc::Screen(), pc::Screen() + kFrameBytes);
  }
  const Carried after = Take(desc);
  EXPECT_EQ(after.scene.angles.angleX, 0);
  EXPECT_EQ(after.scene.angles.angleY, 0);
  EXPECT_EQ(after.scene.angles.angleZ, 0);
  EXPECT_EQ(memcmp(&after.scene, &start.scene, sizeof(SceneRecord)), 0) << "scene record";
  EXPECT_EQ(memcmp(&after.normals, &start.normals, sizeof(NormalSet)), 0) << "normal set";
  EXPECT_EQ(after.sine, start.sine) << "sine table";
  EXPECT_EQ(after.noise.mixWord, start.noise.mixWord);
  EXPECT_EQ(after.noise.stepWord, start.noise.stepWord);
  EXPECT_EQ(after.dac, start.dac) << "DAC";
  ASSERT_EQ(after.blocks.size(), start.blocks.size());
  for (size_t i = 0; i < start.blocks.size(); ++i)
    EXPECT_TRUE(after.blocks[i] == start.blocks[i]) << desc.blocks[i].what;

  // With the working state spoilt before each of them, the next frames are
  // the cycle's first frames again.
  for (int k = 0; k < 3; ++k) {
    Spoil();
    RunFrame(desc);
    EXPECT_EQ(0, memcmp(pc::Screen(), first[k].data(), kFrameBytes)) << "frame " << kCycleFrames + k;
  }
  EndProgram(desc);
}

INSTANTIATE_TEST_SUITE_P(Programs, Cycle, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace mask13::test
