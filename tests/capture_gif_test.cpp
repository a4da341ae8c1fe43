// The capture's GIF read back with giflib: every stored frame, composed the way
// a viewer composes it, shows exactly the colours of the frame it was made
// from, at 20 cs per 7 frames.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "litface/litface.h"
#include "programs/programs.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {


struct Frame {
  std::vector<uint8_t> rgb;  // 192,000 bytes
  int delay = 0;             // centiseconds
};

std::string TempPath(const char* what) {
  return ::testing::TempDir() + "/mask13_" + what + "_" + std::to_string(getpid()) + ".gif";
}

// Every image of the file composed over the one before, as a viewer shows it.
std::vector<Frame> DecodeGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (!gif) return {};
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, kFrameWidth);
  EXPECT_EQ(gif->SHeight, kFrameHeight);
  EXPECT_EQ(gif->AspectByte, 0) << "square pixels: browsers ignore the aspect byte";
  std::vector<Frame> frames;
  std::vector<uint8_t> canvas(kFrameBytes * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    EXPECT_NE(map, nullptr) << "image " << i << " has no colour table";
    if (!map) break;
    EXPECT_LE(d.Left + d.Width, kFrameWidth);
    EXPECT_LE(d.Top + d.Height, kFrameHeight);
    const std::vector<uint8_t> before = canvas;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == gcb.TransparentColor) continue;
        EXPECT_LT(index, map->ColorCount);
        const GifColorType& c = map->Colors[index];
        uint8_t* out = &canvas[3 * ((d.Top + y) * kFrameWidth + d.Left + x)];
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
      }
    frames.push_back({canvas, gcb.DelayTime});
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
    if (gcb.DisposalMode == DISPOSE_BACKGROUND)
      for (int y = 0; y < d.Height; ++y)
        memset(&canvas[3 * ((d.Top + y) * kFrameWidth + d.Left)], 0, 3 * d.Width);
  }
  DGifCloseFile(gif, &error);
  return frames;
}

// Compares decoded frames with the expected ones and reports the first pixel that differs.
void ExpectFrames(const std::vector<Frame>& got, const std::vector<Frame>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t j = 0; j < got.size(); ++j) {
    EXPECT_EQ(got[j].delay, want[j].delay) << what << ", frame " << j;
    if (got[j].rgb == want[j].rgb) continue;
    size_t p = 0;
    while (got[j].rgb[p] == want[j].rgb[p]) ++p;
    ADD_FAILURE() << what << ": frame " << j << " differs first at pixel (" << p / 3 % kFrameWidth
                  << ", " << p / 3 / kFrameWidth << ")";
    return;
  }
}

class CycleGif : public ::testing::TestWithParam<const char*> {};

// What facecap --gif writes for a whole cycle: every second frame.
TEST_P(CycleGif, DecodesToEveryKeptFrameAtTheOriginalSpeed) {
  const ProgramDesc* program = FindProgram(GetParam());
  ASSERT_NE(program, nullptr);
  const std::string path = TempPath(GetParam());
  std::vector<Frame> want;
  std::string error;
  {
    capture::GifWriter gif(path);
    headless::Run(*program, kCycleFrames, [&](int k, const uint8_t* screen, const uint8_t* dac) {
      if (k % 2) return true;
      const uint16_t delay = capture::GifDelay(k / 2);
      if (!gif.Add(screen, dac, delay, error)) return false;
      Frame f{std::vector<uint8_t>(kFrameBytes * 3), delay};
      capture::ToRgb(screen, dac, f.rgb.data());
      want.push_back(std::move(f));
      return true;
    });
    ASSERT_EQ(error, "");
    ASSERT_TRUE(gif.Finish(error)) << error;
  }
  const std::vector<Frame> got = DecodeGif(path);
  unlink(path.c_str());
  ExpectFrames(got, want, GetParam());
  // 35 frames per second: any 7 frames in a row last 20 cs.
  for (size_t j = 0; j + 7 <= got.size(); j += 7) {
    int sum = 0;
    for (size_t i = j; i < j + 7; ++i) sum += got[i].delay;
    EXPECT_EQ(sum, 20) << "frames " << j << " to " << j + 6;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CycleGif, testing::Values("envface", "litface", "depthface"),
                         [](const auto& info) { return std::string(info.param); });

// Palettes other than the effect's: as many distinct colours as leave no index
// free, exactly a power of two, and few; pixels that change, stay, and return.
TEST(PaletteGif, EveryPaletteKeepsEveryColour) {
  struct Case {
    const char* what;
    int distinct;  // distinct colours among the 256 DAC entries
  };
  const Case cases[] = {{"256 colours, no index free", 256}, {"128 colours", 128},
                        {"127 colours", 127}, {"two colours", 2}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    uint8_t dac[768];
    for (int i = 0; i < 256; ++i) {
      const int colour = i % c.distinct;  // 6-bit components, all distinct up to 256 colours
      dac[3 * i] = uint8_t(colour & 63);
      dac[3 * i + 1] = uint8_t(colour >> 6);
      dac[3 * i + 2] = uint8_t(63 - (colour & 63));
    }
    const std::string path = TempPath("palette");
    std::vector<Frame> want;
    std::vector<uint8_t> screen(kFrameBytes);
    for (uint8_t& p : screen) p = uint8_t(random());
    std::string error;
    {
      capture::GifWriter gif(path);
      for (int j = 0; j < 12; ++j) {
        // A block that changes, pixels that flip back to an earlier value, a still border.
        for (int y = 50 + j; y < 120; ++y)
          for (int x = 60; x < 200 - j; ++x) screen[y * kFrameWidth + x] = uint8_t(random() % 7 + j);
        if (j % 3 == 2) memset(&screen[10 * kFrameWidth], j, kFrameWidth);
        ASSERT_TRUE(gif.Add(screen.data(), dac, uint16_t(j % 4), error)) << error;
        Frame f{std::vector<uint8_t>(kFrameBytes * 3), j % 4};
        capture::ToRgb(screen.data(), dac, f.rgb.data());
        want.push_back(std::move(f));
      }
      ASSERT_TRUE(gif.Finish(error)) << error;
    }
    const std::vector<Frame> got = DecodeGif(path);
    unlink(path.c_str());
    ExpectFrames(got, want, c.what);
  }
}

// facecap --gif - writes to standard output, as a pipe or as the file the
// shell opened, the GIF that --gif FILE writes: the same frames.
TEST(FacecapGif, StandardOutputGetsTheSameFramesAsAFile) {
  const std::string named = TempPath("named"), piped = TempPath("piped"), redirected = TempPath("redirected");
  const std::string run = "'" MASK13_FACECAP "' litface --start 3 --frames 30 --gif ";
  for (const std::string& command : {run + "'" + named + "'", run + "- | cat > '" + piped + "'",
                                     run + "- > '" + redirected + "'"})
    ASSERT_EQ(system(command.c_str()), 0) << command;

  std::vector<Frame> want;
  headless::Run(litface::kProgram, 33, [&](int k, const uint8_t* screen, const uint8_t* dac) {
    if (k >= 3 && (k - 3) % 2 == 0) {
      Frame f{std::vector<uint8_t>(kFrameBytes * 3), capture::GifDelay((k - 3) / 2)};
      capture::ToRgb(screen, dac, f.rgb.data());
      want.push_back(std::move(f));
    }
    return true;
  });
  const std::vector<Frame> file = DecodeGif(named);
  ExpectFrames(file, want, "--gif FILE");
  ExpectFrames(DecodeGif(piped), file, "--gif - into a pipe");
  ExpectFrames(DecodeGif(redirected), file, "--gif - into a file the shell opened");
  for (const std::string& path : {named, piped, redirected}) unlink(path.c_str());
}

}  // namespace
}  // namespace mask13::test
