// facecap as a user runs it: arguments, outputs, and outputs that cannot be written.
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

struct Result {
  int status;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs facecap through the shell, so a test can set limits around it.
Result Facecap(const std::string& args, const std::string& prefix = "") {
  // Tests run in parallel processes: every call gets files of its own.
  static int calls = 0;
  const std::string stem = testing::TempDir() + "facecap." + std::to_string(getpid()) + "." +
                           std::to_string(++calls);
  const std::string out = stem + ".out", err = stem + ".err";
  const std::string command =
      prefix + " '" MASK13_FACECAP "' " + args + " > '" + out + "' 2> '" + err + "'";
  const int raw = system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

std::string FreshDir(const std::string& name) {
  const std::string dir = testing::TempDir() + name + "." + std::to_string(getpid());
  system(("rm -rf '" + dir + "'").c_str());
  mkdir(dir.c_str(), 0777);
  return dir;
}

TEST(Facecap, BadArgumentsGiveUsageAndStatusTwo) {
  const char* cases[] = {"",
                         "spinface",
                         "litface --frames",
                         "litface --frames 0",
                         "litface --frames -3",
                         "litface --frames 12x",
                         "litface --start",
                         "litface --png",
                         "litface --gif ''",
                         "litface --colour",
                         "litface --hashes --rgb -"};
  for (const char* args : cases) {
    const Result r = Facecap(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: facecap PROGRAM"), std::string::npos) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

TEST(Facecap, HashesAreOneLinePerFrameFromTheStart) {
  const Result r = Facecap("depthface --frames 3 --start 358 --hashes");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> want;
  headless::Run(*FindProgram("depthface"), 361, [&](int k, const uint8_t* s, const uint8_t*) {
    if (k >= 358) want.push_back(std::to_string(k) + " " + capture::Sha256Hex(s, kFrameBytes) + "\n");
    return true;
  });
  EXPECT_EQ(r.out, want[0] + want[1] + want[2]);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Facecap("depthface --frames 2").out, Facecap("depthface --frames 2 --hashes").out);
}

// Decodes an 8-bit indexed PNG into its indices and its palette.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, std::vector<uint8_t>& rgb) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  EXPECT_EQ(png_get_image_width(png, info), 320u);
  EXPECT_EQ(png_get_image_height(png, info), 200u);
  png_colorp colours;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  rgb.clear();
  for (int i = 0; i < count; ++i) rgb.insert(rgb.end(), {colours[i].red, colours[i].green, colours[i].blue});
  pixels.assign(64000, 0);
  for (int y = 0; y < 200; ++y) png_read_row(png, pixels.data() + y * 320, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

TEST(Facecap, PngFramesHoldTheIndicesAndTheWidenedPalette) {
  const std::string dir = FreshDir("png");
  const Result r = Facecap("envface --frames 2 --start 7 --png '" + dir + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> dac;
  headless::Run(*FindProgram("envface"), 9, [&](int k, const uint8_t* s, const uint8_t* d) {
    if (k >= 7) frames.emplace_back(s, s + kFrameBytes);
    dac.assign(d, d + 768);
    return true;
  });
  for (int k = 7; k <= 8; ++k) {
    std::vector<uint8_t> pixels, rgb;
    char name[32];
    snprintf(name, sizeof name, "/envface_%04d.png", k);
    ASSERT_TRUE(ReadIndexedPng(dir + name, pixels, rgb)) << name;
    EXPECT_EQ(pixels, frames[k - 7]);
    ASSERT_EQ(rgb.size(), 768u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(rgb[i], (dac[i] << 2) | (dac[i] >> 4)) << i;
  }
}

TEST(Facecap, RgbFramesOnStandardOutput) {
  const Result r = Facecap("litface --frames 3 --rgb -");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 3u * 192000);
  std::vector<uint8_t> frame, dac;
  headless::Run(*FindProgram("litface"), 3, [&](int k, const uint8_t* s, const uint8_t* d) {
    if (k == 2) frame.assign(s, s + kFrameBytes), dac.assign(d, d + 768);
    return true;
  });
  std::vector<uint8_t> rgb(192000);
  capture::ToRgb(frame.data(), dac.data(), rgb.data());
  EXPECT_EQ(0, memcmp(r.out.data() + 2 * 192000, rgb.data(), rgb.size()));
}

TEST(Facecap, UnwritableOutputsNameThePathAndLeaveNothingComplete) {
  const std::string dir = FreshDir("unwritable");
  const std::string blocker = dir + "/plain-file";
  std::ofstream(blocker) << "x";
  struct Case {
    std::string args, path, prefix;
    bool existedBefore = false;
  };
  const Case cases[] = {
      {"litface --png '" + blocker + "/frames'", blocker + "/frames", ""},
      {"litface --png '" + blocker + "'", blocker, "", true},
      {"litface --gif '" + dir + "/missing/x.gif'", dir + "/missing/x.gif", ""},
      {"litface --rgb '" + dir + "/missing/x.rgb'", dir + "/missing/x.rgb", ""},
      // A file-size limit (in blocks of 512 bytes) makes the writes fail part way through.
      {"litface --gif '" + dir + "/big.gif'", dir + "/big.gif", "trap '' XFSZ; ulimit -f 40;"},
      {"litface --frames 2 --png '" + dir + "/pngs'", dir + "/pngs/litface_0000.png",
       "trap '' XFSZ; ulimit -f 1;"},
      {"litface --frames 40 --rgb '" + dir + "/big.rgb'", dir + "/big.rgb", "trap '' XFSZ; ulimit -f 100;"},
  };
  for (const Case& c : cases) {
    const Result r = Facecap(c.args, c.prefix);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.path), std::string::npos) << c.args << ": " << r.err;
    struct stat st;
    if (c.existedBefore) {
      EXPECT_EQ(Slurp(c.path), "x") << c.path << " changed";
    } else {
      EXPECT_NE(stat(c.path.c_str(), &st), 0) << c.path << " left behind";
    }
  }
  // Nor any temporary file.
  const Result listing = Facecap("--help", "ls -a '" + dir + "' >&2; true ||");
  EXPECT_EQ(listing.err.find(".part"), std::string::npos) << listing.err;
}

}  // namespace
}  // namespace mask13::test
