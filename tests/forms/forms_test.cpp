// The engine's form of each hot loop against the oracle written straight from
// its description: the same bytes, the same order, over tables of cases, many
// random inputs and the whole cycle of every program.
#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "engine/clouds.h"
#include "engine/faces.h"
#include "engine/scene.h"
#include "engine/shaded_raster.h"
#include "engine/sine.h"
#include "envface/highlight.h"
#include "envface/textured_raster.h"
#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tests/move_cases.h"
#include "tests/oracle/literal_forms.h"
#include "tests/support.h"

namespace mask13::test {
namespace {

// ---- Face order: the insertion by key and face against the bubble passes ----

struct KeySet {
  const char* what;
  int count;
  int lowest, highest;  // keys drawn from this range
  bool shuffled;        // the engine's order starts as a random permutation rather than 0..count-1
};

// The bubble passes start from 0..count-1, as SortFaces' description does; the
// engine starts from any order (the last frame's) and must end the same.
TEST(FaceOrderForms, InsertionGivesTheOrderOfTheBubblePassesFromAnyStart) {
  const KeySet sets[] = {
      {"mesh-like depths", kFaceCount, -203, 203, false},
      {"few depths, many ties", kFaceCount, -2, 2, false},
      {"all equal", kFaceCount, 7, 7, false},
      {"whole 16-bit range", kFaceCount, -32768, 32767, false},
      {"extremes only", kFaceCount, -32768, -32767, false},
      {"ties from a shuffled start", kFaceCount, -3, 3, true},
      {"wide keys from a shuffled start", kFaceCount, -32768, 32767, true},
      {"one face", 1, -5, 5, false},
      {"two faces", 2, -1, 1, false},
      {"high byte only differs", kFaceCount, 0, 0, false},
  };
  std::mt19937 random(1234);
  for (const KeySet& set : sets)
    for (int trial = 0; trial < 200; ++trial) {
      std::uniform_int_distribution<int> key(set.lowest, set.highest);
      int16_t keys[kFaceCount];
      for (int i = 0; i < set.count; ++i) keys[i] = int16_t(key(random));
      if (set.lowest == 0 && set.highest == 0)  // equal low bytes, so only the second digit sorts
        for (int i = 0; i < set.count; ++i) keys[i] = int16_t((int(random() % 200) - 100) * 256 + 0x34);
      uint16_t bubble[kFaceCount], sorted[kFaceCount];
      for (int i = 0; i < set.count; ++i) bubble[i] = sorted[i] = uint16_t(i);
      if (set.shuffled) std::shuffle(sorted, sorted + set.count, random);
      oracle::OrderByBubblePasses(keys, bubble, set.count);
      OrderByFallingKey(keys, sorted, set.count);
      ASSERT_TRUE(std::equal(bubble, bubble + set.count, sorted)) << set.what << ", trial " << trial;
    }
}

// ---- Block moves: the library's move against the ascending word move ----

class MoveForms : public MachineTest {};

TEST_F(MoveForms, EveryOverlapLeavesWhatTheAscendingMoveLeaves) {
  uint8_t* block = Bytes(cloudBlock);
  std::vector<uint8_t> expected(65536);
  for (const MoveCase& c : kMoveCases) {
    for (int i = 0; i < 65536; ++i) block[i] = uint8_t(i * 7 + (i >> 8));
    expected.assign(block, block + 65536);
    for (int w = 0; w < c.words; ++w)  // word by word, upward
      memmove(&expected[c.dst + 4 * w], &expected[c.src + 4 * w], 4);
    platform::MoveWords(block + c.dst, block + c.src, c.words);
    ASSERT_EQ(0, memcmp(block, expected.data(), 65536)) << "from " << c.src << " to " << c.dst;
  }
}

// ---- Start-up: the cloud rows made once against 105 scrolling passes ----

class StartupForms : public MachineTest {
 protected:
  // The whole block, the 1,536 bytes past the picture included.
  void FillCloudBlock(std::mt19937& random) {
    uint8_t* cloud = Bytes(cloudBlock);
    for (int i = 0; i < 65536; ++i) cloud[i] = uint8_t(random());
  }
  std::vector<uint8_t> CloudBlock() { return {Bytes(cloudBlock), Bytes(cloudBlock) + 65536}; }
};

TEST_F(StartupForms, CloudRowsMadeOnceGiveThePicturesOfThePasses) {
  std::mt19937 random(99);
  struct Start {
    const char* what;
    bool clearSeedRow;
    NoiseState noise;
  };
  const Start starts[] = {
      {"the start-up's own", true, {0, 0}},
      {"whatever the block held", false, {0, 0}},
      {"a generator already run on", false, {0x1902, 0x92C1}},
      {"both words set", false, {0xFFFF, 0x8001}},
  };
  for (const Start& start : starts)
    for (int trial = 0; trial < 3; ++trial) {
      FillCloudBlock(random);
      if (start.clearSeedRow) ClearCloudSeedRow();
      const std::vector<uint8_t> before = CloudBlock();
      noiseState = start.noise;
      oracle::BuildCloudImageByPasses();
      const std::vector<uint8_t> byPasses = CloudBlock();
      const NoiseState afterPasses = noiseState;

      memcpy(Bytes(cloudBlock), before.data(), before.size());
      noiseState = start.noise;
      BuildCloudImage();
      EXPECT_EQ(CloudBlock(), byPasses) << start.what << ", trial " << trial;
      EXPECT_EQ(noiseState.mixWord, afterPasses.mixWord) << start.what;
      EXPECT_EQ(noiseState.stepWord, afterPasses.stepWord) << start.what;
    }
}

TEST_F(StartupForms, RootsFollowedAlongTheRowsGiveTheTextureOfOneRootPerTexel) {
  BuildSineTable();
  std::mt19937 random(7);
  uint8_t* cloud = Bytes(cloudBlock);
  uint8_t* texture = Bytes(envface::textureBlock);
  // Bright clouds saturate most texels, dark ones none, noise some of each.
  for (int fill : {-1, 0x00, 0xFF, 80}) {
    for (int i = 0; i < kFrameBytes; ++i) cloud[i] = fill < 0 ? uint8_t(random()) : uint8_t(fill);
    memset(texture, 0x5A, envface::kTextureBytes);
    oracle::BuildHighlightTextureByRoots();
    const std::vector<uint8_t> byRoots(texture, texture + envface::kTextureBytes);
    memset(texture, 0xA5, envface::kTextureBytes);
    envface::BuildHighlightTexture();
    EXPECT_EQ(std::vector<uint8_t>(texture, texture + envface::kTextureBytes), byRoots)
        << "clouds filled with " << fill;
  }
}

// ---- Triangles: the engine's walk against the walk through the fields ----

class RasterForms : public MachineTest {
 protected:
  struct Corner {
    int32_t x, y, a, b;  // a: the shade or u; b: v
  };
  // Draws the same triangles both ways, each over the same starting bytes,
  // and compares the whole back-buffer block.
  template <typename Draw, typename DrawByFields>
  void ExpectSameBytes(const char* what, const std::vector<std::array<Corner, 3>>& triangles,
                       Draw draw, DrawByFields drawByFields) {
    uint8_t* back = Bytes(backBuffer);
    std::vector<uint8_t> start(65536);
    for (int i = 0; i < 65536; ++i) start[i] = uint8_t(i * 131 + (i >> 7));
    memcpy(back, start.data(), 65536);
    for (const auto& t : triangles) drawByFields(t);
    const std::vector<uint8_t> byFields(back, back + 65536);
    memcpy(back, start.data(), 65536);
    for (const auto& t : triangles) draw(t);
    EXPECT_EQ(0, memcmp(back, byFields.data(), 65536)) << what;
  }

  // The shaded rasterizer's two walks over the same triangles, a the shade.
  void ExpectShadedWalksAgree(const char* what, const std::vector<std::array<Corner, 3>>& triangles) {
    ShadedRaster& r = shadedRaster;
    auto load = [&](const std::array<Corner, 3>& t) {
      r.x0 = t[0].x; r.y0 = t[0].y; r.shade0 = t[0].a;
      r.x1 = t[1].x; r.y1 = t[1].y; r.shade1 = t[1].a;
      r.x2 = t[2].x; r.y2 = t[2].y; r.shade2 = t[2].a;
    };
    ExpectSameBytes(
        what, triangles,
        [&](const auto& t) {
          load(t);
          DrawShadedTriangle();
        },
        [&](const auto& t) {
          load(t);
          oracle::DrawShadedTriangleByFields();
        });
  }

  // Triangles inside the raster limits, with corners on the limits
  // themselves, shared rows, slivers and wide shade ranges, and a few outside.
  static std::vector<std::array<Corner, 3>> Triangles(std::mt19937& random, int32_t maxAttr) {
    std::vector<std::array<Corner, 3>> out;
    auto pick = [&](int32_t lo, int32_t hi) {
      return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int n = 0; n < 3000; ++n) {
      std::array<Corner, 3> t;
      const int kind = n % 6;
      for (Corner& c : t) {
        c.x = pick(kRasterMinX, kRasterMaxX);
        c.y = pick(kRasterMinY, kRasterMaxY);
        c.a = pick(0, maxAttr);
        c.b = pick(0, maxAttr);
      }
      if (kind == 1) t[1].y = t[0].y;                    // a flat top or bottom
      if (kind == 2) t[2].y = t[1].y = t[0].y;           // one row: nothing drawn
      if (kind == 3) t[1].x = t[0].x + pick(-1, 1);      // a sliver
      if (kind == 4)                                     // a small face like the mesh's
        for (Corner& c : t) {
          c.x = std::clamp(t[0].x + pick(-12, 12), kRasterMinX, kRasterMaxX);
          c.y = std::clamp(t[0].y + pick(-12, 12), kRasterMinY, kRasterMaxY);
        }
      if (kind == 5)                                     // corners on the limits
        for (Corner& c : t) {
          c.x = pick(0, 1) ? kRasterMinX : kRasterMaxX;
          c.y = pick(0, 1) ? kRasterMinY : kRasterMaxY;
        }
      out.push_back(t);
    }
    // A few that reach outside, which both forms clip the same way.
    out.push_back({Corner{-5, 10, 3, 3}, Corner{100, 250, 9, 9}, Corner{330, 60, 1, 1}});
    out.push_back({Corner{0, 0, 0, 0}, Corner{319, 199, 200, 200}, Corner{160, 100, 100, 100}});
    return out;
  }
};

TEST_F(RasterForms, ShadedTrianglesWriteTheBytesOfTheFieldWalk) {
  std::mt19937 random(2024);
  for (const int32_t maxShade : {252, 65535})  // the effect's shades, and any 16-bit value
    ExpectShadedWalksAgree(maxShade == 252 ? "effect's shades" : "16-bit shades",
                           Triangles(random, maxShade));
}

TEST_F(RasterForms, ShadedTrianglesAlongTheLastRowsAndTheWholeWidthWriteTheBytesOfTheFieldWalk) {
  // Spans that end next to the end of the frame, spans of every count up to
  // 320, falling and rising shades, and the largest shades.
  std::mt19937 random(31);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  std::vector<std::array<Corner, 3>> triangles;
  for (int n = 0; n < 4000; ++n) {
    const int32_t top = pick(kRasterMaxY - 12, kRasterMaxY);
    const int32_t shadeA = pick(0, 1) ? 65535 : pick(0, 65535), shadeB = pick(0, 1) ? 0 : pick(0, 65535);
    const int32_t left = pick(kRasterMinX, kRasterMaxX), right = pick(left, kRasterMaxX);
    std::array<Corner, 3> t = {Corner{left, top - pick(0, 12), shadeA, 0},
                               Corner{right, kRasterMaxY, shadeB, 0},
                               Corner{n % 2 ? kRasterMaxX : kRasterMinX, pick(top - 3, kRasterMaxY), shadeB, 0}};
    if (n % 3 == 0) t = {Corner{kRasterMinX, 0, shadeA, 0}, Corner{kRasterMaxX, kRasterMaxY, shadeB, 0},
                         Corner{pick(kRasterMinX, kRasterMaxX), pick(0, kRasterMaxY), pick(0, 65535), 0}};
    triangles.push_back(t);
  }
  ExpectShadedWalksAgree("last rows, whole width", triangles);
}

TEST_F(RasterForms, TexturedTrianglesWriteTheBytesOfTheFieldWalk) {
  std::mt19937 random(77);
  uint8_t* texture = Bytes(envface::textureBlock);
  for (int i = 0; i < envface::kTextureBytes; ++i) texture[i] = uint8_t(random());
  envface::TexturedRaster& r = envface::texturedRaster;
  auto load = [&](const std::array<Corner, 3>& t) {
    r.x0 = t[0].x; r.y0 = t[0].y; r.texU0 = t[0].a; r.texV0 = t[0].b;
    r.x1 = t[1].x; r.y1 = t[1].y; r.texU1 = t[1].a; r.texV1 = t[1].b;
    r.x2 = t[2].x; r.y2 = t[2].y; r.texU2 = t[2].a; r.texV2 = t[2].b;
  };
  auto triangles = Triangles(random, envface::kTextureSize - 1);
  // The texture's corners as vertices, across the whole width and down to the
  // last row: u and v at their extremes, rising and falling along the spans.
  for (int n = 0; n < 2000; ++n) {
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    auto extreme = [&] { return pick(0, 1) * (envface::kTextureSize - 1); };
    triangles.push_back({Corner{kRasterMinX, pick(0, kRasterMaxY), extreme(), extreme()},
                         Corner{kRasterMaxX, pick(0, kRasterMaxY), extreme(), extreme()},
                         Corner{pick(kRasterMinX, kRasterMaxX), n % 2 ? kRasterMaxY : kRasterMinY,
                                extreme(), extreme()}});
  }
  ExpectSameBytes(
      "textured", triangles,
      [&](const auto& t) {
        load(t);
        envface::DrawTexturedTriangle();
      },
      [&](const auto& t) {
        load(t);
        oracle::DrawTexturedTriangleByFields();
      });
}

}  // namespace
}  // namespace mask13::test

namespace mask13::test {
namespace {

// ---- The whole cycle: every frame of every program with the literal forms ----

class CycleForms : public ::testing::TestWithParam<const ProgramDesc*> {};

TEST_P(CycleForms, EveryFrameEqualsTheFrameOfTheLiteralForms) {
  const ProgramDesc& desc = *GetParam();
  std::vector<std::vector<uint8_t>> engine, literal;
  auto keep = [](std::vector<std::vector<uint8_t>>& into) {
    return [&into](int, const uint8_t* screen, const uint8_t*) {
      into.emplace_back(screen, screen + kFrameBytes);
      return true;
    };
  };
  headless::Run(desc, kCycleFrames, keep(engine));
  headless::Run(oracle::LiteralProgram(desc), kCycleFrames, keep(literal));
  ASSERT_EQ(engine.size(), size_t(kCycleFrames));
  ASSERT_EQ(literal.size(), size_t(kCycleFrames));
  for (int k = 0; k < kCycleFrames; ++k) ASSERT_EQ(engine[k], literal[k]) << desc.name << " frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Programs, CycleForms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace mask13::test
