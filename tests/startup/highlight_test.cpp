// envface's highlight texture, made at start-up from the sine table and the clouds.
#include <algorithm>

#include "engine/sine.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

// Falloff reads sineTable, so BuildSineTable must run first. At distance 67 the entry is 235 and t
// is 0; at 90 it is 255, and 235 - 255 = -20 wraps to 236.
class Highlight : public MachineTest {
 protected:
  // t of the texel at distance d: 235 - s, wrapping past s = 235.
  static int Falloff(int d) { return uint8_t(uint8_t(~uint8_t(sineTable[d])) - 20); }
};

TEST_F(Highlight, SpotFallsOffAlongTheSineCurveAndAddsHalfTheClouds) {
  BuildSineTable();
  const struct {
    int d, t;
  } curve[] = {{0, 235}, {10, 191}, {20, 148}, {30, 108}, {45, 55}, {60, 14},
               {64, 6},  {67, 0},   {89, 236}, {90, 236}};
  for (const auto& c : curve) EXPECT_EQ(Falloff(c.d), c.t) << "distance " << c.d;

  uint8_t* cloud = Bytes(cloudBlock);
  for (int i = 0; i < kFrameBytes; ++i) cloud[i] = uint8_t(i * 7 + (i >> 9));
  envface::BuildHighlightTexture();
  const uint8_t* texture = Bytes(envface::textureBlock);
  struct Texel {
    int u, v, d;
  };
  // Distances are from texel (64, 64), cut to whole numbers: (70, 50) gives the root of 36 + 196,
  // 15.2, so 15.
  const Texel texels[] = {{64, 64, 0}, {0, 64, 64}, {127, 64, 63}, {64, 0, 64}, {64, 127, 63},
                          {0, 0, 90},  {127, 0, 89}, {0, 127, 89}, {127, 127, 89}, {70, 50, 15}};
  for (const Texel& t : texels) {
    // The sum stops at 255 and does not wrap, unlike the falloff itself.
    const int expected = std::min(255, Falloff(t.d) + (cloud[t.v * 320 + t.u] >> 1));
    EXPECT_EQ(texture[t.v * 128 + t.u], expected) << "texel " << t.u << ", " << t.v;
  }
  // The wrap makes the corners bright: at distance 89 or 90 they have at least 236 before any
  // cloud is added.
  for (int corner : {0, 127, 127 * 128, 16383}) EXPECT_GE(texture[corner], 236);
}

TEST_F(Highlight, TextureOfTheRealClouds) {
  BuildSineTable();
  ClearCloudSeedRow();
  BuildCloudImage();
  envface::BuildHighlightTexture();
  EXPECT_EQ(capture::Sha256Hex(Bytes(envface::textureBlock), envface::kTextureBytes),
            "01fdb69a8d3ba1020f32032a23bffe876dfa21876e8112a108de1fee60887620");
}

}  // namespace
}  // namespace mask13::test
