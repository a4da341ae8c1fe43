// The frames the user saves: the PNG's content, and files that are never
// replaced and never left half-written.
#include <errno.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "platform/files/files.h"
#include "platform/files/working_folder.h"
#include "platform/host/frame_png.h"
#include "platform/windowed/screenshot.h"

namespace mask13::desktop {
namespace {

namespace fs = std::filesystem;
using windowed::ScreenshotName;
using windowed::ScreenshotSaver;

namespace test {
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDir() {
  char pattern[] = "/tmp/mask13-screenshot-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}
}  // namespace test

struct Decoded {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  std::vector<png_color> palette;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = -1;
  std::vector<uint8_t> pixels;
};

struct Reader {
  const std::vector<uint8_t>* data;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, size_t size) {
  Reader& r = *static_cast<Reader*>(png_get_io_ptr(png));
  if (r.at + size > r.data->size()) png_error(png, "truncated");
  memcpy(out, r.data->data() + r.at, size);
  r.at += size;
}

bool Decode(const std::vector<uint8_t>& data, Decoded& d) {
  Reader reader{&data};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  int interlace, compression, filter;
  png_get_IHDR(png, info, &d.width, &d.height, &d.depth, &d.colourType, &interlace, &compression, &filter);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries)) d.palette.assign(palette, palette + entries);
  d.hasPhys = png_get_pHYs(png, info, &d.physX, &d.physY, &d.physUnit);
  d.pixels.resize(size_t(d.width) * d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) png_read_row(png, d.pixels.data() + y * d.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::vector<uint8_t> Contents(const std::string& path) {
  const std::string s = test::ReadFile(path);
  return {s.begin(), s.end()};
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An asymmetric frame and palette: a flip, a swap of channels or rows, or a
// lost low bit shows.
void Fixture(std::vector<uint8_t>& screen, std::vector<uint8_t>& dac) {
  screen.resize(kFrameBytes);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) screen[y * kFrameWidth + x] = uint8_t((x * 7 + y * y * 3) ^ (y > x ? 0x55 : 0));
  dac.resize(kPaletteBytes);
  for (int i = 0; i < kPaletteEntries; ++i) {
    dac[3 * i] = uint8_t(i % 64);
    dac[3 * i + 1] = uint8_t((i * 5 + 1) % 64);
    dac[3 * i + 2] = uint8_t(63 - i % 61);
  }
}

TEST(Screenshot, TheFrameAsAnIndexedPngWithThePalettesColoursAndThePixelsShape) {
  std::vector<uint8_t> screen, dac, png;
  Fixture(screen, dac);
  ASSERT_TRUE(png::EncodeFrame(screen.data(), dac.data(), png));
  Decoded d;
  ASSERT_TRUE(Decode(png, d));
  EXPECT_EQ(d.width, png_uint_32(kFrameWidth));
  EXPECT_EQ(d.height, png_uint_32(kFrameHeight));
  EXPECT_EQ(d.depth, 8);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(d.palette.size(), size_t(kPaletteEntries));
  for (int i = 0; i < kPaletteEntries; ++i) {
    EXPECT_EQ(d.palette[i].red, Widen6(dac[3 * i])) << i;
    EXPECT_EQ(d.palette[i].green, Widen6(dac[3 * i + 1])) << i;
    EXPECT_EQ(d.palette[i].blue, Widen6(dac[3 * i + 2])) << i;
  }
  EXPECT_EQ(d.pixels, screen);
  // Pixels a fifth taller than wide: 6 a unit across, 5 down, no unit.
  ASSERT_TRUE(d.hasPhys);
  EXPECT_EQ(d.physX, 6u);
  EXPECT_EQ(d.physY, 5u);
  EXPECT_EQ(d.physUnit, PNG_RESOLUTION_UNKNOWN);
}

TEST(Screenshot, NamedAfterTheProgramAndTheFrame) {
  EXPECT_EQ(ScreenshotName("litface", 0), "litface-00000.png");
  EXPECT_EQ(ScreenshotName("envface", 42), "envface-00042.png");
  EXPECT_EQ(ScreenshotName("depthface", 99999), "depthface-99999.png");
  EXPECT_EQ(ScreenshotName("depthface", 1234567), "depthface-1234567.png");
}

using files::TempFile;

int WriteNewFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                 TempFile temp) {
  return files::WriteNewFile(dir, name, bytes.data(), bytes.size(), temp);
}

// Either way of making the file: it comes whole under its name, with the
// permissions any new file gets, and nothing else is left in the directory.
TEST(Screenshot, ANewFileIsWrittenWholeAndNothingElseIsLeft) {
  const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 1, 2, 3, 0, 255};
  for (TempFile temp : {TempFile::kUnnamed, TempFile::kNamed}) {
    const std::string what = temp == TempFile::kUnnamed ? "unnamed" : "named";
    const std::string dir = test::TempDir();
    const mode_t mask = umask(022);
    EXPECT_EQ(WriteNewFile(dir, "litface-00007.png", bytes, temp), 0) << what;
    umask(mask);
    EXPECT_EQ(Contents(dir + "/litface-00007.png"), bytes) << what;
    struct stat st;
    ASSERT_EQ(stat((dir + "/litface-00007.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << what;
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"litface-00007.png"}) << what;
    fs::remove_all(dir);
  }
}

// A name that is taken stays as it was, whatever it is.
TEST(Screenshot, AnExistingFileIsNeverReplaced) {
  for (TempFile temp : {TempFile::kUnnamed, TempFile::kNamed}) {
    const std::string what = temp == TempFile::kUnnamed ? "unnamed" : "named";
    const std::string dir = test::TempDir();
    { std::ofstream(dir + "/envface-00001.png") << "mine"; }
    fs::create_directory(dir + "/envface-00002.png");
    fs::create_symlink("nowhere", dir + "/envface-00003.png");
    for (const char* name : {"envface-00001.png", "envface-00002.png", "envface-00003.png"})
      EXPECT_EQ(WriteNewFile(dir, name, {1, 2, 3}, temp), EEXIST) << what << " " << name;
    EXPECT_EQ(test::ReadFile(dir + "/envface-00001.png"), "mine") << what;
    EXPECT_TRUE(fs::is_directory(dir + "/envface-00002.png")) << what;
    EXPECT_TRUE(fs::is_symlink(dir + "/envface-00003.png")) << what;
    EXPECT_FALSE(fs::exists(dir + "/nowhere")) << what << ": the link was followed";
    EXPECT_EQ(Listing(dir).size(), 3u) << what;
    fs::remove_all(dir);
  }
}

// A write that fails on the way (here at the file size limit, as on a full
// disk) leaves nothing, and gives its cause.
TEST(Screenshot, AFailedWriteLeavesNothing) {
  const std::vector<uint8_t> bytes(100'000, 7);
  for (TempFile temp : {TempFile::kUnnamed, TempFile::kNamed}) {
    const std::string what = temp == TempFile::kUnnamed ? "unnamed" : "named";
    const std::string dir = test::TempDir();
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int error = WriteNewFile(dir, "depthface-00003.png", bytes, temp);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, EFBIG) << what;
    EXPECT_EQ(Listing(dir), std::vector<std::string>{}) << what;
    fs::remove_all(dir);
  }
  // A directory that is not there.
  for (TempFile temp : {TempFile::kUnnamed, TempFile::kNamed})
    EXPECT_EQ(WriteNewFile("/nonexistent-mask13", "a.png", bytes, temp), ENOENT);
}

// In the working directory, with one line for each frame saved or not. The
// frame on screen asked for again, as while the effect is paused, is already
// in its file; a file of that name that the program did not make is kept.
TEST(Screenshot, TheSaverSaysWhereEachFrameWentOrWhyNot) {
  const std::string dir = test::TempDir();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  { std::ofstream(dir + "/litface-00400.png") << "theirs"; }
  std::vector<std::string> lines;
  files::WorkingFolder folder;
  ScreenshotSaver saver("litface", folder, [&](const std::string& line) { lines.push_back(line); });
  std::vector<uint8_t> screen, dac;
  Fixture(screen, dac);
  saver.Save(361, screen.data(), dac.data());
  saver.Save(361, screen.data(), dac.data());
  saver.Save(400, screen.data(), dac.data());
  fs::current_path(before);
  const std::string canonical = fs::canonical(dir).string();
  const std::string path = canonical + "/litface-00361.png";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "litface: saved frame 361 as " + path,
                       "litface: frame 361 is already saved as " + path,
                       "litface: cannot save frame 400 as " + canonical + "/litface-00400.png" +
                           ": a file of that name exists",
                   }));
  Decoded d;
  ASSERT_TRUE(Decode(Contents(path), d));
  EXPECT_EQ(d.pixels, screen);
  EXPECT_EQ(test::ReadFile(dir + "/litface-00400.png"), "theirs");
  fs::remove_all(dir);
}

// A frame saved, its file removed, and the same frame asked for again: it is
// saved again, not said to be there.
TEST(Screenshot, AFrameWhoseFileWasRemovedIsSavedAgain) {
  const std::string dir = test::TempDir();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> lines;
  files::WorkingFolder folder;
  ScreenshotSaver saver("envface", folder, [&](const std::string& line) { lines.push_back(line); });
  std::vector<uint8_t> screen, dac;
  Fixture(screen, dac);
  saver.Save(5, screen.data(), dac.data());
  fs::remove(dir + "/envface-00005.png");
  saver.Save(5, screen.data(), dac.data());
  fs::current_path(before);
  const std::string path = fs::canonical(dir).string() + "/envface-00005.png";
  EXPECT_EQ(lines, (std::vector<std::string>{"envface: saved frame 5 as " + path,
                                             "envface: saved frame 5 as " + path}));
  EXPECT_TRUE(fs::exists(path));
  fs::remove_all(dir);
}

// The working directory removed under the running program: the line says the
// folder is gone, and names where it was.
TEST(Screenshot, AWorkingDirectoryThatWasRemovedIsNamedAsGone) {
  const std::string dir = test::TempDir();
  const std::string canonical = fs::canonical(dir).string();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> lines;
  files::WorkingFolder folder;
  ScreenshotSaver saver("depthface", folder, [&](const std::string& line) { lines.push_back(line); });
  fs::remove(dir);
  std::vector<uint8_t> screen, dac;
  Fixture(screen, dac);
  saver.Save(12, screen.data(), dac.data());
  fs::current_path(before);
  EXPECT_EQ(lines, (std::vector<std::string>{"depthface: cannot save frame 12 as " + canonical +
                                             "/depthface-00012.png: the folder is gone"}));
}

}  // namespace
}  // namespace mask13::desktop
