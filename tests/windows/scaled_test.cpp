// The Windows programs on a display scaled above 100 %, as most Windows
// laptops are: under wine, whose LogPixels is the display's DPI (96 at
// 100 %, 144 at 150 %), on an X server of the test's own, in a wine prefix of
// these tests' own (windows_wine_scaled_prefix) that each test sets. The
// window counts the display's own pixels at every scale and the scaler draws
// the frame in them, sharp; moved to a monitor of another scale, the window
// takes the rectangle that Windows suggests; its icon is the program's.
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "platform/headless/headless.h"
#include "platform/scaler/scaler.h"
#include "programs/programs.h"
#include "tests/desktop/window_fixture.h"
#include "tests/desktop/xsession.h"
#include "tests/windows/wine_fixture.h"

// After GoogleTest, whose own names Xlib's macros (None, Bool) would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace mask13::windows::test {
namespace {

using desktop::test::Child;
using desktop::test::Identify;
using desktop::test::Image;
using desktop::test::ReadFile;
using desktop::test::ReferenceOf;
using desktop::test::RunTool;
using desktop::test::Seconds;

// Frame `frame` of `program` as the window must show it at w x h: facecap's
// frame, scaled by the scaler in the window's pixels, as RGB.
std::vector<uint8_t> Scaled(const std::string& program, int frame, int w, int h) {
  std::vector<uint8_t> screen(kFrameBytes), dac(kPaletteEntries * 3);
  headless::Run(*FindProgram(program.c_str()), frame + 1, [&](int n, const uint8_t* s, const uint8_t* d) {
    if (n == frame) {
      screen.assign(s, s + kFrameBytes);
      dac.assign(d, d + kPaletteEntries * 3);
    }
    return true;
  });
  uint32_t colour[kPaletteEntries];
  for (int i = 0; i < kPaletteEntries; ++i)
    colour[i] = uint32_t(Widen6(dac[3 * i])) << 16 | uint32_t(Widen6(dac[3 * i + 1])) << 8 | Widen6(dac[3 * i + 2]);
  std::vector<uint32_t> pixels(size_t(w) * h);
  scaler::Scaler scaler;
  scaler.Draw(screen.data(), colour, 0, {pixels.data(), w * 4, w, h}, true);
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
  return rgb;
}

// The PNG at `path` as RGB, or nothing where it cannot be read.
std::optional<Image> ReadPng(const std::string& path) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.w = int(png.width);
  image.h = int(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  const bool read = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr);
  png_image_free(&png);
  if (!read) return std::nullopt;
  return image;
}

// The icons that wine hands the X window for the taskbar (_NET_WM_ICON),
// by width, as RGB: the window class's icon at the sizes of the display's DPI.
std::map<int, Image> WindowIcons(const std::string& displayName, unsigned long window) {
  std::map<int, Image> icons;
  Display* d = XOpenDisplay(displayName.c_str());
  if (!d) return icons;
  Atom type;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &left, &data) == Success &&
      data && format == 32) {
    // Width, height, then ARGB pixels, for each icon; Xlib hands 32-bit
    // items as longs.
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
      Image icon;
      icon.w = int(v[i]);
      icon.h = int(v[i + 1]);
      i += 2;
      if (icon.w <= 0 || icon.h <= 0 || i + size_t(icon.w) * icon.h > count) break;
      for (int p = 0; p < icon.w * icon.h; ++p, ++i)
        icon.rgb.insert(icon.rgb.end(), {uint8_t(v[i] >> 16), uint8_t(v[i] >> 8), uint8_t(v[i])});
      icons[icon.w] = std::move(icon);
    }
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return icons;
}

class ScaledTest : public WineWindowTest {
 protected:
  ScaledTest() : WineWindowTest(MASK13_WINE_SCALED_PREFIX) {}

  // The display's DPI for every program started after this: LogPixels, as
  // Windows' display settings set it.
  void SetDpi(int dpi) {
    Child reg;
    ASSERT_TRUE(reg.Start({MASK13_WINE, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                           "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                          Environment(), dir + "/reg", dir + "/reg-err"));
    ASSERT_EQ(reg.WaitExit(120), 0) << "wine reg add LogPixels " << dpi << ": " << ReadFile(dir + "/reg-err");
    EndWine();
  }

  // Starts NAME.exe under wine and waits for its window and the effect in it.
  void StartProgram(const std::string& name, const std::vector<std::string>& args) {
    ASSERT_NO_FATAL_FAILURE(Start(name + ".exe", args));
    ASSERT_NO_FATAL_FAILURE(WaitForWindow(name, 60));
  }

  // The window is w x h and shows, pixel for pixel, a frame of the program as
  // the scaler draws it at that size: sharp, its bars black. A look may
  // catch the window between two frames' updates; the best of a few counts.
  void ExpectSharp(int w, int h, const std::string& what) {
    int gotW = 0, gotH = 0;
    const double deadline = Seconds() + 5;
    while (client->Size(window, gotW, gotH) && (gotW != w || gotH != h) && Seconds() < deadline) usleep(50'000);
    EXPECT_EQ(gotW, w) << what;
    EXPECT_EQ(gotH, h) << what;
    usleep(300'000);  // the first frame at the new size
    double best = 0;
    int frame = -1;
    for (int look = 0; look < 5 && best < 0.995; ++look) {
      std::optional<Image> shot = client->Grab(window);
      if (!shot) continue;
      const desktop::test::Match m = Identify(*shot, ReferenceOf(program));
      if (m.frame < 0) continue;
      const std::vector<uint8_t> want = Scaled(program, m.frame, shot->w, shot->h);
      int same = 0;
      for (size_t i = 0; i < want.size(); i += 3) same += memcmp(&want[i], &shot->rgb[i], 3) == 0;
      const double share = double(same) / (want.size() / 3);
      if (share > best) best = share, frame = m.frame;
    }
    EXPECT_GE(best, 0.995) << what << ": the window is not the scaler's picture of frame " << frame;
  }

  // Sends the window what Windows sends on a move from a monitor at `from`
  // DPI to one at `to` (rescale_host), and returns the sizes it reports:
  // suggested, now and inside, as {w, h} each.
  std::vector<std::pair<int, int>> Rescale(int from, int to) {
    Child host;
    const std::vector<std::string> argv = {"env", "-C", dir, MASK13_WINE, MASK13_RESCALE_HOST, program,
                                           std::to_string(from), std::to_string(to)};
    EXPECT_TRUE(host.Start(argv, Environment(), dir + "/rescale", dir + "/rescale-err"));
    EXPECT_EQ(host.WaitExit(60), 0) << ReadFile(dir + "/rescale-err");
    const std::string said = ReadFile(dir + "/rescale");
    int v[6] = {};
    if (sscanf(said.c_str(), "suggested %dx%d, now %dx%d, inside %dx%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) !=
        6) {
      ADD_FAILURE() << "rescale_host said: " << said;
      return {};
    }
    return {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
  }

  void ExpectCleanEnd(const std::string& what) {
    EXPECT_EQ(child.WaitExit(30), 0) << what;
    EXPECT_EQ(ReadFile(dir + "/err"), "") << what;
  }
};

// At 100, 125, 150 and 200 %, --window WxH is W by H of the display's own
// pixels, as --help says, and so is the first window without it (the
// largest whole multiple of 320 x 240 that fits the 800 x 600 screen): the
// scaler fills it sharp, as at 100 %. At 150 % the taskbar's icon is the
// program's at 48 pixels, as data/icons has it.
TEST_F(ScaledTest, AtEachScaleTheWindowIsThePixelsAskedForAndSharp) {
  struct Case {
    int dpi;
    std::vector<std::string> args;
    int w, h;
  };
  const std::vector<Case> cases = {
      {96, {}, 640, 480},
      {120, {"--window", "640x480"}, 640, 480},
      {144, {}, 640, 480},
      {144, {"--window", "560x300"}, 560, 300},
      {192, {"--window", "640x480"}, 640, 480},
  };
  for (const Case& c : cases) {
    std::string what = "litface at " + std::to_string(c.dpi) + " DPI";
    for (const std::string& a : c.args) what += " " + a;
    ASSERT_NO_FATAL_FAILURE(SetDpi(c.dpi));
    ASSERT_NO_FATAL_FAILURE(StartProgram("litface", c.args));
    ExpectSharp(c.w, c.h, what);
    // Windows' large icon is a third of an inch: that it is, shows the DPI taken.
    const std::map<int, Image> icons = WindowIcons(server.display(), window);
    EXPECT_TRUE(icons.count(c.dpi / 3)) << what << ": no icon of " << c.dpi / 3 << " pixels";
    if (c.dpi == 144) {
      const std::optional<Image> want = ReadPng(std::string(MASK13_SOURCE_DIR) + "/data/icons/48x48/litface.png");
      ASSERT_TRUE(want);
      ASSERT_TRUE(icons.count(48)) << what << ": no icon of 48 pixels; " << icons.size() << " others";
      EXPECT_EQ(icons.at(48).h, 48) << what;
      EXPECT_TRUE(icons.at(48).rgb == want->rgb) << what << ": the window's icon is not litface's";
    }
    Keys({"a"});
    ExpectCleanEnd(what);
    EndWine();
  }
}

// Moved to a monitor of another scale, the window takes the rectangle that
// Windows suggests, and the scaler fills its new inside sharp; moved back,
// it is as it was. Fullscreen, it stays over its monitor.
TEST_F(ScaledTest, MovedToAMonitorOfAnotherScaleTheWindowTakesTheSuggestedRectangle) {
  ASSERT_NO_FATAL_FAILURE(SetDpi(96));
  // Small enough that at 150 % it still fits the screen, which a look needs.
  ASSERT_NO_FATAL_FAILURE(StartProgram("litface", {"--window", "320x240"}));
  ExpectSharp(320, 240, "at first");
  for (const auto& [from, to] : {std::pair{96, 144}, std::pair{144, 96}}) {
    const std::string what = "moved from " + std::to_string(from) + " to " + std::to_string(to) + " DPI";
    const auto sizes = Rescale(from, to);
    ASSERT_EQ(sizes.size(), 3u) << what;
    EXPECT_EQ(sizes[1], sizes[0]) << what << ": the window is not at the suggested size";
    ExpectSharp(sizes[2].first, sizes[2].second, what);
  }
  ExpectSharp(320, 240, "back at 96 DPI");

  Keys({"F11"});
  ExpectSharp(800, 600, "fullscreen");
  const auto sizes = Rescale(96, 144);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[1], std::pair(800, 600)) << "fullscreen, moved to 144 DPI";
  ExpectSharp(800, 600, "fullscreen, moved to 144 DPI");
  ASSERT_TRUE(child.Running());
  Keys({"q"});
  ExpectCleanEnd("q");
}

}  // namespace
}  // namespace mask13::windows::test
