// The rasterizer checks that the fuzz targets run, replayed in every build:
// first the reference against triangles whose bytes are known, then the
// committed fuzz corpus and the triangles at the edges of the limits through
// the real rasterizers on the guarded machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/oracle/guarded_machine.h"
#include "tests/oracle/raster_case.h"
#include "tests/oracle/reference_raster.h"
#include "tests/raster_limit_cases.h"

namespace mask13::fuzz {
namespace {

constexpr uint8_t kBlank = 0xAB;

struct Frame {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(64000, kBlank);
  std::vector<int> Row(int row, int from, int to) const {
    return {bytes.begin() + row * 320 + from, bytes.begin() + row * 320 + to + 1};
  }
  // First and last column of a row that was written; {-1, -1} when none was.
  std::pair<int, int> Written(int row) const {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x)
      if (bytes[row * 320 + x] != kBlank) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

TEST(ReferenceRaster, ShadedTriangleWithAFlatBottom) {
  Frame f;
  const Rendering r = DrawShadedReference({{20, 10, 30}, {10, 20, 20}, {100, 200, 150}}, f.bytes.data());
  EXPECT_EQ(f.Written(9), std::make_pair(-1, -1));
  EXPECT_EQ(f.Row(10, 18, 21), (std::vector<int>{110, 108, 107, 106}));
  EXPECT_EQ(f.Written(10), std::make_pair(18, 21));
  EXPECT_EQ(f.Written(19), std::make_pair(9, 30));
  EXPECT_EQ(f.bytes[19 * 320 + 9], 200);
  EXPECT_EQ(f.Written(20), std::make_pair(-1, -1));
  EXPECT_EQ(r.pixelsOutsideFrame, 0);
}

TEST(ReferenceRaster, ShadedTriangleWithAFlatTop) {
  Frame f;
  DrawShadedReference({{10, 30, 20}, {10, 10, 20}, {77, 77, 77}}, f.bytes.data());
  EXPECT_EQ(f.Written(10), std::make_pair(10, 29));
  EXPECT_EQ(f.Written(18), std::make_pair(18, 21));
  EXPECT_EQ(f.Written(19), std::make_pair(-1, -1));
  EXPECT_EQ(f.Row(14, 14, 25), std::vector<int>(12, 77));
}

TEST(ReferenceRaster, NothingOnOneRow) {
  Frame f;
  DrawShadedReference({{5, 100, 300}, {50, 50, 50}, {1, 2, 3}}, f.bytes.data());
  DrawTexturedReference({{5, 100, 300}, {50, 50, 50}, {1, 2, 3}, {4, 5, 6}}, TextureBytes(),
                        f.bytes.data());
  EXPECT_EQ(std::count(f.bytes.begin(), f.bytes.end(), kBlank), 64000);
}

TEST(ReferenceRaster, TexturedTriangleAtTheLastTexel) {
  PrepareMachine();
  Frame f;
  DrawTexturedReference({{40, 90, 60}, {30, 35, 80}, {127, 127, 127}, {127, 127, 127}},
                        TextureBytes(), f.bytes.data());
  const auto [first, last] = f.Written(60);
  ASSERT_GE(first, 0);
  EXPECT_EQ(f.Row(60, first, last), std::vector<int>(size_t(last - first + 1), TextureByte(127, 127)));
  EXPECT_EQ(f.Written(80), std::make_pair(-1, -1));
}

// Outside the limits a pixel is kept exactly when it lies in the frame: here
// the long edge runs down column 0.0, so rows 0 to 98 each start one column left of it.
TEST(ReferenceRaster, KeepsOnlyThePixelsInTheFrame) {
  Frame f;
  const Rendering r = DrawShadedReference({{0, 50, 0}, {0, 50, 100}, {9, 9, 9}}, f.bytes.data());
  EXPECT_EQ(f.Written(0), std::make_pair(0, 1));
  EXPECT_EQ(f.Row(0, 0, 1), (std::vector<int>{9, 9}));
  EXPECT_EQ(f.Written(99), std::make_pair(-1, -1));
  EXPECT_EQ(r.pixelsOutsideFrame, 99);
}

std::vector<std::vector<uint8_t>> Corpus(const char* target) {
  std::vector<std::vector<uint8_t>> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MASK13_FUZZ_CORPUS) + "/" + target)) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

TEST(RasterCheck, CommittedShadedCorpus) {
  const auto inputs = Corpus("shaded");
  ASSERT_FALSE(inputs.empty());
  for (const auto& bytes : inputs) {
    const ShadedInput in = DecodeShaded(bytes.data(), bytes.size());
    EXPECT_EQ(CheckShaded(in), "") << Describe(in);
  }
}

TEST(RasterCheck, CommittedTexturedCorpus) {
  const auto inputs = Corpus("textured");
  ASSERT_FALSE(inputs.empty());
  for (const auto& bytes : inputs) {
    const TexturedInput in = DecodeTextured(bytes.data(), bytes.size());
    EXPECT_EQ(CheckTextured(in), "") << Describe(in);
  }
}

TEST(RasterCheck, ShadedTrianglesAtTheLimits) {
  for (const ShadedInput& in : kShadedEdges) EXPECT_EQ(CheckShaded(in), "") << Describe(in);
}

TEST(RasterCheck, TexturedTrianglesAtTheLimits) {
  for (const TexturedInput& in : kTexturedEdges) EXPECT_EQ(CheckTextured(in), "") << Describe(in);
}

}  // namespace
}  // namespace mask13::fuzz
