// The Windows programs' plain parts, on the build machine: the chunks of the
// frame PNG (the one every host writes; its content is held to libpng in the
// desktop's screenshot tests and facecap's), the screensaver's command line,
// the clock's arithmetic.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "engine/frame.h"
#include "platform/host/frame_png.h"
#include "platform/windows/clock.h"
#include "platform/windows/options.h"
#include "platform/windows/saver_options.h"
#include "tests/window_options_cases.h"

namespace mask13::windows {
namespace {

// An asymmetric frame and a DAC of every 6-bit value, so that a flipped or
// shifted row, a swapped channel or a lost low bit shows.
struct Fixture {
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameBytes);
  std::vector<uint8_t> dac = std::vector<uint8_t>(kPaletteBytes);
  Fixture() {
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) frame[y * kFrameWidth + x] = uint8_t(x * 7 + y * y + (x > 300 ? 91 : 0));
    for (int i = 0; i < kPaletteBytes; ++i) dac[i] = uint8_t((i * 5 + i / 3) & 0x3F);
  }
};

// libpng's reading of a PNG in memory: the indices, the palette, the pixel shape.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0, colourType = -1, depth = 0;
  std::vector<uint8_t> indices, palette;
  png_uint_32 pxX = 0, pxY = 0;
  int unit = -1;
};

Decoded Decode(const std::vector<uint8_t>& bytes) {
  Decoded d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at;
  } source = {&bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded{};
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, size_t n) {
    Source& s = *static_cast<Source*>(png_get_io_ptr(p));
    if (s.at + n > s.bytes->size()) png_error(p, "short");
    memcpy(out, s.bytes->data() + s.at, n);
    s.at += n;
  });
  png_read_info(png, info);
  d.width = int(png_get_image_width(png, info));
  d.height = int(png_get_image_height(png, info));
  d.colourType = png_get_color_type(png, info);
  d.depth = png_get_bit_depth(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i) d.palette.insert(d.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
  png_get_pHYs(png, info, &d.pxX, &d.pxY, &d.unit);
  d.indices.resize(size_t(d.width) * d.height);
  for (int y = 0; y < d.height; ++y) png_read_row(png, d.indices.data() + size_t(y) * d.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  d.ok = true;
  return d;
}

// A corrupted byte anywhere in a chunk fails its CRC: the CRCs cover what
// they should.
TEST(WindowsPng, EveryChunkCarriesItsCrc) {
  const Fixture f;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(png::EncodeFrame(f.frame.data(), f.dac.data(), bytes));
  for (size_t at : {size_t(8 + 8 + 5), size_t(8 + 25 + 8 + 100), bytes.size() - 20}) {
    std::vector<uint8_t> broken = bytes;
    broken[at] ^= 0x10;
    EXPECT_FALSE(Decode(broken).ok) << "a flipped bit at byte " << at << " went unnoticed";
  }
}

TEST(SaverOptions, WindowsCommandLines) {
  using A = SaverOptions::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    uintptr_t window;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{}, A::kConfigure, 0, ""},  // a double click on the .scr
      {{"/s"}, A::kRun, 0, ""},
      {{"/S"}, A::kRun, 0, ""},
      {{"-s"}, A::kRun, 0, ""},
      {{"/p", "1234"}, A::kPreview, 1234, ""},
      {{"/P:65616"}, A::kPreview, 65616, ""},
      {{"/p", "4294967295"}, A::kPreview, 4294967295u, ""},
      {{"/c"}, A::kConfigure, 0, ""},
      {{"/c:5678"}, A::kConfigure, 5678, ""},
      {{"/c", "5678"}, A::kConfigure, 5678, ""},
      {{"/p"}, A::kBadUsage, 0, "/p needs the number of the window to preview in, such as /p 1234"},
      {{"/p", "0"}, A::kBadUsage, 0, "/p needs the number of the window to preview in, such as /p 1234"},
      {{"/p", "4294967296"}, A::kBadUsage, 0, "/p needs the number of the window to preview in, such as /p 1234"},
      {{"/p", "12ab"}, A::kBadUsage, 0, "/p needs the number of the window to preview in, such as /p 1234"},
      {{"/p:99999999999999999999999"}, A::kBadUsage, 0,
       "/p needs the number of the window to preview in, such as /p 1234"},
      {{"/c:x"}, A::kBadUsage, 0, "/c takes the number of the window that owns the settings, not 'x'"},
      {{"/s:1"}, A::kBadUsage, 0, "unknown option '/s:1'"},
      {{"/sx"}, A::kBadUsage, 0, "unknown option '/sx'"},
      {{"/a"}, A::kBadUsage, 0, "unknown option '/a'"},
      {{"/"}, A::kBadUsage, 0, "unexpected argument '/'"},
      {{"s"}, A::kBadUsage, 0, "unexpected argument 's'"},
      {{"/s", "/p", "1"}, A::kBadUsage, 0, "unexpected argument '/p'"},
      {{"/p", "1", "2"}, A::kBadUsage, 0, "unexpected argument '2'"},
      // Control characters in what is quoted back are escaped.
      {{"/s\x1b[2J"}, A::kBadUsage, 0, "unknown option $'/s\\x1b[2J'"},
      {{"/c:1\n2"}, A::kBadUsage, 0, "/c takes the number of the window that owns the settings, not $'1\\n2'"},
      {{"/s", "now\r"}, A::kBadUsage, 0, "unexpected argument $'now\\r'"},
      {{"\tx"}, A::kBadUsage, 0, "unexpected argument $'\\tx'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"litface.scr"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string what;
    for (const std::string& a : c.args) what += " " + a;
    const SaverOptions o = ParseSaverOptions(argv);
    EXPECT_EQ(o.action, c.action) << what;
    EXPECT_EQ(o.problem, c.problem) << what;
    if (c.action != A::kBadUsage) {
      EXPECT_EQ(o.window, c.window) << what;
    }
  }
}

// The programs' command line: the window's own options, as on the desktop,
// and none of the X screensaver's, which mean nothing on Windows.
TEST(WindowsOptions, TheWindowsOwnOptionsWithoutTheXScreensaversOptions) {
  std::vector<test::WindowOptionsCase> cases = test::WindowOptionsCases();
  using A = cli::WindowOptions::Action;
  cases.push_back({{"--root"}, A::kBadUsage, false, 0, 0, "unknown option '--root'"});
  cases.push_back({{"-root"}, A::kBadUsage, false, 0, 0, "unknown option '-root'"});
  cases.push_back({{"--window-id", "7"}, A::kBadUsage, false, 0, 0, "unknown option '--window-id'"});
  for (const test::WindowOptionsCase& c : cases) {
    std::vector<const char*> argv = {"litface"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string what = test::Spelled(c.args);
    const cli::WindowOptions o = cli::ReadWindowOptions(int(argv.size()), argv.data());
    EXPECT_EQ(o.action, c.action) << what;
    EXPECT_EQ(o.problem, c.problem) << what;
    EXPECT_EQ(o.shape.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(o.shape.width, c.width) << what;
    EXPECT_EQ(o.shape.height, c.height) << what;
    EXPECT_EQ(o.shape.crt, c.crt) << what;
  }
}

// The usage line and the help name no X screensaver option, and tell of
// the console, the .scr and the pixels that --window counts.
TEST(WindowsOptions, TheTextsSayWhatAWindowsProgramDoes) {
  EXPECT_EQ(UsageLine("depthface"), "usage: depthface [--fullscreen] [--window WxH] [--crt] [--help] [--version]");
  const std::string help = HelpText("litface");
  EXPECT_EQ(help.rfind("usage: litface [--fullscreen] [--window WxH] [--crt]\n       litface --help | --version\n", 0), 0u)
      << help;
  for (const char* named : {"--fullscreen", "--window WxH", "--help", "--version", "F11", "F12", "Pause",
                            "into the console it was started from", "litface.scr is the same effect",
                            "the display's own pixels at any display scale"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  for (const char* unnamed : {"--root", "--window-id", "hack", "SIGTERM"})
    EXPECT_EQ(help.find(unnamed), std::string::npos) << unnamed;
}

// The counter's ticks in nanoseconds, exact where a plain product would
// overflow: a counter of 10 MHz (Windows 10's) passes 2^63 / 10^9 ticks
// after about 15 minutes.
TEST(QpcClock, TicksBecomeNanosecondsWithoutOverflow) {
  struct Case {
    int64_t ticks, frequency, ns;
  };
  for (const Case& c : {Case{0, 10'000'000, 0}, Case{1, 10'000'000, 100}, Case{10'000'001, 10'000'000, 1'000'000'100},
                        Case{3, 3, 1'000'000'000}, Case{1, 3, 333'333'333},
                        Case{int64_t(10'000'000) * 86'400 * 365 + 7, 10'000'000, int64_t(1'000'000'000) * 86'400 * 365 + 700},
                        Case{2'400'000'000, 2'400'000'000, 1'000'000'000}})
    EXPECT_EQ(TicksToNs(c.ticks, c.frequency), c.ns) << c.ticks << " at " << c.frequency;
}

}  // namespace
}  // namespace mask13::windows
