// facecap as a user runs it: arguments, outputs of every kind, outputs that
// cannot be written, end signals and too little memory.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/host/frame_png.h"
#include "programs/programs.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"
#include "version.h"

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

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Runs a script in sh with $FACECAP naming the tool, and keeps what it wrote.
Result Shell(const std::string& script) {
  // Tests run in parallel processes: every call gets files of its own.
  static int calls = 0;
  const std::string stem = testing::TempDir() + "facecap." + std::to_string(getpid()) + "." +
                           std::to_string(++calls);
  const std::string out = stem + ".out", err = stem + ".err";
  const std::string command =
      "FACECAP='" MASK13_FACECAP "'; { " + script + "\n} > '" + out + "' 2> '" + err + "'";
  const int raw = system(command.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

Result Facecap(const std::string& args, const std::string& prefix = "") {
  return Shell(prefix + " \"$FACECAP\" " + args);
}

// The folders the tests make, removed when the tests end.
struct Folders : testing::Environment {
  std::vector<std::string> made;
  void TearDown() override {
    for (const std::string& dir : made) system(("rm -rf '" + dir + "'").c_str());
  }
};
Folders* const folders = static_cast<Folders*>(testing::AddGlobalTestEnvironment(new Folders));

std::string FreshDir(const std::string& name) {
  const std::string dir = testing::TempDir() + "facecap_" + name + "." + std::to_string(getpid());
  system(("rm -rf '" + dir + "'").c_str());
  mkdir(dir.c_str(), 0777);
  folders->made.push_back(dir);
  return dir;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int Temporaries(const std::string& dir) {
  int n = 0;
  for (const std::string& name : Entries(dir)) n += name.rfind(".facecap-", 0) == 0;
  return n;
}

// The program's screens and hash lines, as facecap numbers them.
struct Reference {
  std::vector<std::vector<uint8_t>> screens;
  std::vector<uint8_t> dac;
  std::string HashLine(long long number, int frame) const {
    return std::to_string(number) + " " + capture::Sha256Hex(screens[frame].data(), kFrameBytes) + "\n";
  }
};

Reference Frames(const char* name, int frames) {
  Reference ref;
  headless::Run(*FindProgram(name), frames, [&](int, const uint8_t* s, const uint8_t* d) {
    ref.screens.emplace_back(s, s + kFrameBytes);
    ref.dac.assign(d, d + kPaletteBytes);
    return true;
  });
  return ref;
}

// A character device of this machine's memory driver, made in a test's own
// folder: minor 3 takes every write, minor 7 refuses every write as full.
bool MakeDevice(const std::string& path, unsigned minor) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

TEST(Facecap, BadArgumentsGiveOneProblemAndTheUsage) {
  const std::string dir = FreshDir("arguments");
  struct Case {
    const char* args;
    const char* problem;
  };
  const Case cases[] = {
      {"", "no program named"},
      {"--frames 2", "no program named"},
      {"spinface", "unknown program 'spinface'"},
      {"litface envface", "unexpected argument 'envface' (the program is litface)"},
      {"litface --colour", "unknown option '--colour'"},
      {"litface --colour=red", "unknown option '--colour=red'"},
      {"litface -", "unexpected argument '-' (the program is litface)"},
      {"- litface", "unknown program '-'"},
      {"litface --frames", "--frames needs a whole number from 1 to 100000000"},
      {"litface --frames 0", "--frames needs a whole number from 1 to 100000000, not '0'"},
      {"litface --frames=0", "--frames needs a whole number from 1 to 100000000, not '0'"},
      {"litface --frames=", "--frames needs a whole number from 1 to 100000000, not ''"},
      {"litface --frames -3", "--frames needs a whole number from 1 to 100000000, not '-3'"},
      {"litface --frames 12x", "--frames needs a whole number from 1 to 100000000, not '12x'"},
      {"litface --frames 100000001", "--frames needs a whole number from 1 to 100000000, not '100000001'"},
      {"litface --start", "--start needs a whole number from 0 to 100000000"},
      {"litface --start 100000001", "--start needs a whole number from 0 to 100000000, not '100000001'"},
      {"litface --start 5 --start 1", "--start given twice"},
      {"litface --start=5 --start 1", "--start given twice"},
      {"litface --hashes --frames 2 --hashes", "--hashes given twice"},
      {"litface --hashes=yes", "--hashes takes no value, not 'yes'"},
      {"litface --png", "--png needs a directory"},
      {"litface --gif ''", "--gif needs a path or -"},
      {"litface --gif=", "--gif needs a path or -"},
      {"litface --png --hashes", "--png needs a path, not '--hashes'"},
      {"litface --gif -x.gif", "--gif needs a path, not '-x.gif' (for a file of that name, write ./-x.gif)"},
      // A directory is no stream.
      {"litface --png -", "--png needs a directory, not - (standard output is no directory"},
      {"litface --png=-", "--png needs a directory, not - (standard output is no directory"},
      {"litface --hashes --rgb -", "--hashes and --rgb - both write to standard output"},
      {"litface --gif - --hashes", "--hashes and --gif - both write to standard output"},
      {"litface --gif=- --rgb=-", "--gif - and --rgb - both write to standard output"},
      {"litface --gif x --rgb x", "--gif x and --rgb x write to the same file"},
      {"litface --gif x --rgb ./x", "--gif x and --rgb ./x write to the same file"},
      {"litface --png x --gif=x", "--png x and --gif x write to the same file"},
      // Standard output by its name in /proc, where nothing can be made or renamed
      // should the check ever fail (/dev/stdout is a link that could be replaced).
      {"litface --rgb - --gif /proc/self/fd/1", "--gif /proc/self/fd/1 and --rgb - write to the same file"},
      {"litface --hashes --gif /proc/self/fd/1",
       "--hashes (standard output) and --gif /proc/self/fd/1 write to the same file"},
  };
  for (const Case& c : cases) {
    const Result r = Facecap(c.args, "cd '" + dir + "' &&");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.rfind(std::string("facecap: ") + c.problem, 0), 0u) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find("\nfacecap: "), std::string::npos) << "one problem: " << r.err;
    EXPECT_NE(r.err.find("\nusage: facecap PROGRAM"), std::string::npos) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(Entries(dir), std::vector<std::string>{}) << "a refused run makes nothing";
}

// --help and --version answer wherever they stand, whatever else is there;
// --option=VALUE is --option VALUE, and the program may come after the options.
TEST(Facecap, HelpVersionAndTheFormsOfAnOption) {
  for (const char* args : {"--help", "-h", "litface --frames 3 --help", "spinface --frames x --help"}) {
    const Result help = Facecap(args);
    EXPECT_EQ(help.status, 0) << args;
    EXPECT_EQ(help.out.rfind("usage: facecap PROGRAM", 0), 0u) << args << ": " << help.out;
    EXPECT_NE(help.out.find("--frames N  frames to write, 1 to 100000000"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("A FILE of - is standard output"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "") << args;
  }
  for (const char* args : {"--version", "litface --version", "--gif - --version --hashes"}) {
    const Result version = Facecap(args);
    EXPECT_EQ(version.status, 0) << args;
    EXPECT_EQ(version.out, "facecap (mask13) " MASK13_VERSION "\n") << args;
    EXPECT_EQ(version.err, "") << args;
  }
  const Result help = Facecap("--help", "exec > /dev/full;");
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, "facecap: standard output: cannot write: No space left on device\n");

  const std::string want = Facecap("litface --frames 2 --start 5 --hashes").out;
  ASSERT_EQ(Lines(want), 2);
  for (const char* args : {"litface --frames=2 --start=5 --hashes", "--frames 2 --start=5 litface",
                           "--start 5 --hashes --frames=2 litface"})
    EXPECT_EQ(Facecap(args).out, want) << args;

  // Joined to its option, a value that starts with - is plainly meant as one.
  const std::string dir = FreshDir("joined");
  const Result joined = Facecap("litface --frames 2 --gif=-odd.gif", "cd '" + dir + "' &&");
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(Slurp(dir + "/-odd.gif").substr(0, 6), "GIF89a");
}

TEST(Facecap, HashesAreOneLinePerFrameFromTheStart) {
  const Result r = Facecap("depthface --frames 3 --start 358 --hashes");
  ASSERT_EQ(r.status, 0) << r.err;
  const Reference ref = Frames("depthface", 361);
  EXPECT_EQ(r.out, ref.HashLine(358, 358) + ref.HashLine(359, 359) + ref.HashLine(360, 360));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Facecap("depthface --frames 2").out, Facecap("depthface --frames 2 --hashes").out);
}

// Frame K shows what frame K mod 360 shows (the cycle test proves the whole
// state repeats), and the largest start is as quick as any.
TEST(Facecap, AFarStartRunsOnlyThePartOfTheLastCycle) {
  const Reference ref = Frames("litface", kCycleFrames);
  const Result far = Facecap("litface --start 100000000 --frames 2");
  ASSERT_EQ(far.status, 0) << far.err;
  const int k = 100000000 % kCycleFrames;
  EXPECT_EQ(far.out, ref.HashLine(100000000, k) + ref.HashLine(100000001, k + 1));
  const Result across = Facecap("litface --start 719 --frames 2");
  EXPECT_EQ(across.out, ref.HashLine(719, 359) + ref.HashLine(720, 0));
}

// Decodes an 8-bit indexed PNG of a frame into its indices and its palette,
// and checks its pixel shape.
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
  // 6 pixels a unit across, 5 down: pixels a fifth taller than wide, so
  // that 320 x 200 of them make 4:3 (320 / 6 : 200 / 5).
  png_uint_32 across = 0, down = 0;
  int unit = -1;
  EXPECT_TRUE(png_get_pHYs(png, info, &across, &down, &unit)) << path << " has no pHYs";
  EXPECT_EQ(across, 6u) << path;
  EXPECT_EQ(down, 5u) << path;
  EXPECT_EQ(unit, PNG_RESOLUTION_UNKNOWN) << path;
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
  const Reference ref = Frames("envface", 9);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"envface_0007.png", "envface_0008.png"}));
  for (int k = 7; k <= 8; ++k) {
    std::vector<uint8_t> pixels, rgb;
    const std::string name = "/envface_000" + std::to_string(k) + ".png";
    ASSERT_TRUE(ReadIndexedPng(dir + name, pixels, rgb)) << name;
    EXPECT_EQ(pixels, ref.screens[k]);
    ASSERT_EQ(rgb.size(), 768u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(rgb[i], (ref.dac[i] << 2) | (ref.dac[i] >> 4)) << i;
  }
}

TEST(Facecap, PngNamesSortInFrameOrder) {
  const std::string dir = FreshDir("png_names");
  const Result r = Facecap("litface --start 9998 --frames 3 --png '" + dir + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Entries(dir),
            (std::vector<std::string>{"litface_09998.png", "litface_09999.png", "litface_10000.png"}));
  std::vector<uint8_t> pixels, rgb;
  ASSERT_TRUE(ReadIndexedPng(dir + "/litface_10000.png", pixels, rgb));
  EXPECT_EQ(pixels, Frames("litface", 281).screens[10000 % kCycleFrames]);
}

TEST(Facecap, RgbFramesOnStandardOutput) {
  const Result r = Facecap("litface --frames 3 --rgb -");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 3u * 192000);
  const Reference ref = Frames("litface", 3);
  std::vector<uint8_t> rgb(192000);
  capture::ToRgb(ref.screens[2].data(), ref.dac.data(), rgb.data());
  EXPECT_EQ(0, memcmp(r.out.data() + 2 * 192000, rgb.data(), rgb.size()));
}

// A device takes the output as it comes and stays the device it was.
TEST(Facecap, DevicesAreWrittenStraight) {
  const std::string dir = FreshDir("device");
  const std::string device = dir + "/null";
  if (!MakeDevice(device, 3)) GTEST_SKIP() << "mknod needs root: " << strerror(errno);
  for (const char* output : {"--rgb", "--gif"}) {
    const Result r = Facecap(std::string("litface --frames 4 ") + output + " '" + device + "'");
    EXPECT_EQ(r.status, 0) << output << ": " << r.err;
    struct stat st;
    ASSERT_EQ(stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << output << " replaced the device";
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"null"}) << output;
  }
}

// A FIFO and a pipe get the output while the run goes on; a symbolic link
// leads to the file that is written, and stays a link.
TEST(Facecap, FifosPipesAndLinksReachTheirFiles) {
  const std::string dir = FreshDir("fifo");
  const std::string fifo = dir + "/fifo", gif = dir + "/direct.gif";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // The reader gives up in the end: were the FIFO replaced, no writer would ever come.
  const Result r = Shell("timeout 60 cat '" + fifo + "' > '" + dir + "/read' & \"$FACECAP\" litface --frames 2 --rgb '" +
                         fifo + "'; status=$?; wait; exit $status");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir + "/read").size(), 2u * 192000);
  struct stat st;
  EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";

  ASSERT_EQ(Facecap("litface --frames 4 --gif '" + gif + "'").status, 0);
  const std::string want = Slurp(gif);
  ASSERT_EQ(want.substr(0, 6), "GIF89a");
  const Result piped = Facecap("litface --frames 4 --gif /proc/self/fd/1 | cat");  // what /dev/stdout leads to
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == want) << "standard output as a pipe";

  // A link to a name not made yet, and a link to a file that is there, in another folder.
  ASSERT_EQ(symlink("made.gif", (dir + "/new-link.gif").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0777), 0);
  std::ofstream(dir + "/sub/old.gif") << "old";
  ASSERT_EQ(chmod((dir + "/sub/old.gif").c_str(), 0640), 0);
  ASSERT_EQ(symlink("sub/old.gif", (dir + "/old-link.gif").c_str()), 0);
  for (const char* link : {"new-link.gif", "old-link.gif"}) {
    const Result linked = Facecap("litface --frames 4 --gif '" + dir + "/" + link + "'");
    EXPECT_EQ(linked.status, 0) << link << ": " << linked.err;
    EXPECT_TRUE(lstat((dir + "/" + link).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << link << " replaced";
    EXPECT_TRUE(Slurp(dir + "/" + link) == want) << link;
  }
  EXPECT_TRUE(stat((dir + "/sub/old.gif").c_str(), &st) == 0 && (st.st_mode & 07777) == 0640)
      << "a replaced file keeps its permissions";
  EXPECT_EQ(Temporaries(dir) + Temporaries(dir + "/sub"), 0);
}

// The temporary name is short, so any name the file system takes will do.
TEST(Facecap, ALongNameIsWritten) {
  const std::string dir = FreshDir("long_name");
  const std::string gif = dir + "/" + std::string(246, 'g') + ".gif";
  const std::string rgb = dir + "/" + std::string(246, 'r') + ".rgb";
  const Result r = Facecap("litface --frames 2 --gif '" + gif + "' --rgb '" + rgb + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(gif).substr(0, 6), "GIF89a");
  EXPECT_EQ(Slurp(rgb).size(), 2u * 192000);
  EXPECT_EQ(Entries(dir).size(), 2u);
}

// One line naming the output and the cause, status 1, and no frame after the
// one whose write failed; the frames are counted by the hash lines or PNGs
// written beside the output that fails.
TEST(Facecap, TheRunStopsAtTheFirstFailedWrite) {
  const std::string dir = FreshDir("stops");
  const bool device = MakeDevice(dir + "/full", 7);
  struct Case {
    std::string script;
    int frames;         // hash lines on standard output, or PNGs in dir/pngs
    std::string line;   // the start of the line on standard error; the cause follows
    const char* cause;  // or nullptr: the system's, whatever it is
  };
  const std::vector<Case> cases = {
      // A folder that takes no files is found out before the first frame.
      {"\"$FACECAP\" litface --hashes --frames 50 --png /proc", 0, "facecap: /proc: cannot create files in it: ",
       nullptr},
      {"\"$FACECAP\" litface --hashes --frames 50 --gif /proc/x.gif", 0,
       "facecap: /proc/x.gif: cannot create in its folder /proc: ", nullptr},
      {"\"$FACECAP\" litface --hashes --frames 50 --rgb '" + dir + "/full'", 1,
       "facecap: " + dir + "/full: cannot write: ", "No space left on device"},
      {"\"$FACECAP\" litface --hashes --frames 50 --gif '" + dir + "/full'", 1,
       "facecap: " + dir + "/full: cannot write: ", "No space left on device"},
      // With SIGPIPE ignored, a reader that has gone is a failed write.
      {"trap '' PIPE; { \"$FACECAP\" litface --frames 50 --png '" + dir + "/pngs' --rgb -; echo $? > '" + dir +
           "/status'; } | head -c 1000 > /dev/null; exit $(cat '" + dir + "/status')",
       1, "facecap: standard output: cannot write: ", "Broken pipe"},
  };
  for (const Case& c : cases) {
    if (!device && c.script.find("/full") != std::string::npos) continue;  // mknod needs root
    system(("rm -rf '" + dir + "/pngs'").c_str());
    const Result r = Shell(c.script);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    if (c.cause) {
      EXPECT_EQ(r.err.substr(c.line.size()), std::string(c.cause) + "\n");
    }
    const int frames = c.script.find("--png '") != std::string::npos ? int(Entries(dir + "/pngs").size())
                                                                      : Lines(r.out);
    EXPECT_EQ(frames, c.frames) << c.script;
  }
  if (!device) GTEST_SKIP() << "the full device needs root for mknod; the other cases ran";
}

TEST(Facecap, UnwritableOutputsGiveOneLineWithTheCauseAndLeaveNothingComplete) {
  const std::string dir = FreshDir("unwritable");
  const std::string blocker = dir + "/plain-file";
  std::ofstream(blocker) << "x";
  struct Case {
    std::string args, path, prefix;
    std::string cause;  // how the line ends
    bool existedBefore = false;
  };
  const Case cases[] = {
      {"litface --png '" + blocker + "/frames'", blocker + "/frames", "", "Not a directory"},
      {"litface --png '" + blocker + "'", blocker, "", "not a directory", true},
      {"litface --gif '" + dir + "/missing/x.gif'", dir + "/missing/x.gif", "", "No such file or directory"},
      {"litface --rgb '" + dir + "/missing/x.rgb'", dir + "/missing/x.rgb", "", "No such file or directory"},
      {"litface --gif '" + dir + "'", dir, "", "Is a directory", true},
      // A file-size limit (in blocks of 512 bytes) makes the writes fail part way
      // through; libpng's own report of it goes into the one line.
      {"litface --gif '" + dir + "/big.gif'", dir + "/big.gif", "trap '' XFSZ; ulimit -f 40;", "File too large"},
      {"litface --frames 2 --png '" + dir + "/pngs'", dir + "/pngs/litface_0000.png", "trap '' XFSZ; ulimit -f 1;",
       "File too large"},
      {"litface --frames 40 --rgb '" + dir + "/big.rgb'", dir + "/big.rgb", "trap '' XFSZ; ulimit -f 100;",
       "File too large"},
  };
  for (const Case& c : cases) {
    const Result r = Facecap(c.args, c.prefix);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("facecap: " + c.path + ": ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.cause.size() - 1), c.cause + "\n") << c.args << ": " << r.err;
    struct stat st;
    if (c.existedBefore) {
      EXPECT_EQ(stat(c.path.c_str(), &st), 0) << c.path << " went";
    } else {
      EXPECT_NE(stat(c.path.c_str(), &st), 0) << c.path << " left behind";
    }
  }
  EXPECT_EQ(Slurp(blocker), "x");
  EXPECT_EQ(Temporaries(dir) + Temporaries(dir + "/pngs"), 0);
}

// No two outputs write one file, a frame of the PNG folder among them,
// however the file is reached; a device that keeps nothing may take any
// number. A run refused before its first frame leaves nothing, not even the
// PNG folder it made.
TEST(Facecap, OutputsShareNoFileButOneThatKeepsNothing) {
  const std::string dir = FreshDir("apart");
  struct Case {
    const char* setup;  // run in dir first
    const char* args;   // after "litface --frames 2"
    int status;
    const char* line;  // the first line on standard error, or ""
    std::vector<std::string> left;  // in dir after the run
  };
  const char* clash = " write to the same file";
  const Case cases[] = {
      {"", "--gif /dev/null --rgb /dev/null --hashes > /dev/null", 0, "", {}},
      {"", "--rgb /dev/null --hashes > /dev/null", 0, "", {}},
      {"", "--png pd --gif pd/litface_0000.png", 2,
       "facecap: --png pd (its litface_0000.png) and --gif pd/litface_0000.png", {}},
      {"mkdir pd", "--png pd --rgb ./pd/../pd/litface_0001.png", 2,
       "facecap: --png pd (its litface_0001.png) and --rgb ./pd/../pd/litface_0001.png", {"pd"}},
      {"mkdir pd; ln -s ../a.gif pd/litface_0001.png", "--png pd --gif a.gif", 2,
       "facecap: --png pd (its litface_0001.png) and --gif a.gif", {"pd"}},
      {"mkdir pd", "--png pd --hashes > pd/litface_0000.png", 2,
       "facecap: --png pd (its litface_0000.png) and --hashes (standard output)", {"pd"}},
      {"", "--start 9999 --png pd --gif pd/litface_10000.png", 2,
       "facecap: --png pd (its litface_10000.png) and --gif pd/litface_10000.png", {}},
      // Names that no frame of this run has.
      {"", "--png pd --gif pd/litface_0002.png", 0, "", {"pd"}},
      {"", "--start 9999 --png pd --gif pd/litface_9999.png", 0, "", {"pd"}},
      {"", "--png pd --gif pd/envface_0000.png", 0, "", {"pd"}},
      // Refused once the PNG folder was made, for other reasons.
      {"", "--png pd --gif /nonexistent/x.gif", 1,
       "facecap: /nonexistent/x.gif: cannot create in its folder /nonexistent: No such file or directory", {}},
      // Closed here: a script that runs the tests may hold a lock on it.
      {"exec 9>&-", "--png pd --rgb /dev/fd/9", 1, "facecap: /dev/fd/9: cannot write: Bad file descriptor", {}},
  };
  for (const Case& c : cases) {
    system(("rm -rf '" + dir + "'/*").c_str());
    const Result r = Shell("cd '" + dir + "' || exit 9; " + c.setup + "\n\"$FACECAP\" litface --frames 2 " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    const std::string line = c.status == 2 ? std::string(c.line) + clash : c.line;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), line) << c.args;
    EXPECT_EQ(Entries(dir), c.left) << c.args;
    if (c.status == 0 && !c.left.empty()) {
      EXPECT_EQ(Entries(dir + "/pd").size(), 3u) << c.args << ": two frames and the GIF";
    }
  }
}

// The frames that a run of `frames` writes as RGB, and as a GIF, for comparing outputs by their bytes.
std::string RgbBytes(int frames) {
  const Reference ref = Frames("litface", frames);
  std::string bytes(size_t(frames) * 192000, '\0');
  for (int k = 0; k < frames; ++k)
    capture::ToRgb(ref.screens[k].data(), ref.dac.data(), reinterpret_cast<uint8_t*>(&bytes[size_t(k) * 192000]));
  return bytes;
}

std::string GifBytes(int frames) {
  const std::string dir = FreshDir("gif_bytes");
  const Result r = Facecap("litface --frames " + std::to_string(frames) + " --gif '" + dir + "/want.gif'");
  EXPECT_EQ(r.status, 0) << r.err;
  return Slurp(dir + "/want.gif");
}

// A descriptor named by path is the descriptor the shell opened: written at
// its position and in its mode, never replaced by a file of its own.
TEST(Facecap, ADescriptorNamedByPathIsWrittenWhereItStands) {
  const std::string dir = FreshDir("descriptors");
  const std::string rgb = RgbBytes(1), gif = GifBytes(4);
  struct Case {
    std::string script;  // run in dir
    std::string file;    // what it leaves in dir
    std::string want;
  };
  const Case cases[] = {
      {"echo header > app.out; \"$FACECAP\" litface --frames 1 --rgb /dev/stdout >> app.out", "app.out",
       "header\n" + rgb},
      {"echo line > my.log; \"$FACECAP\" litface --frames 4 --gif /dev/stderr 2>> my.log", "my.log", "line\n" + gif},
      {"{ printf head; \"$FACECAP\" litface --frames 1 --rgb /proc/self/fd/1; printf tail; } > shared", "shared",
       "head" + rgb + "tail"},
      {"printf x > three; exec 3>> three; \"$FACECAP\" litface --frames 1 --rgb /dev/fd/3", "three", "x" + rgb},
      // The file behind the descriptor has gone from its folder; the bytes still reach it.
      {"exec 4> gone.bin 5< gone.bin; rm gone.bin; \"$FACECAP\" litface --frames 1 --rgb /dev/fd/4 && cat <&5 > read",
       "read", rgb},
      // Standard output however the path to it is spelt, or linked to, is appended to.
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb /proc/thread-self/fd/1 >> log", "log", "line\n" + rgb},
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb /dev/./stdout >> log", "log", "line\n" + rgb},
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb //dev/stdout >> log", "log", "line\n" + rgb},
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb /dev/fd/./1 >> log", "log", "line\n" + rgb},
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb /proc/self/./fd/1 >> log", "log", "line\n" + rgb},
      {"echo line > log; \"$FACECAP\" litface --frames 1 --rgb /dev/fd/01 >> log", "log", "line\n" + rgb},
      {"echo line > log; mkdir d; ln -s /dev/stdout d/out; \"$FACECAP\" litface --frames 1 --rgb d/../d/out >> log && "
       "rm -r d",
       "log", "line\n" + rgb},
      {"echo line > log; ln -s /proc/self/fd fds; \"$FACECAP\" litface --frames 1 --rgb fds/1 >> log && rm fds", "log",
       "line\n" + rgb},
  };
  for (const Case& c : cases) {
    system(("rm -rf '" + dir + "'/*").c_str());
    const Result r = Shell("cd '" + dir + "' || exit 9; " + c.script);
    EXPECT_EQ(r.status, 0) << c.script << ": " << r.err;
    EXPECT_TRUE(Slurp(dir + "/" + c.file) == c.want) << c.script;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{c.file}) << c.script;
  }
}

// A descriptor is told by the folder its name leads to, not by the name's
// text: another process's folder names no descriptor of this one.
TEST(Facecap, ADescriptorIsToldByTheFolderItsNameLeadsTo) {
  struct Case {
    const char* path;
    int fd;
  };
  const Case cases[] = {
      {"-", 1},
      {"/dev/stderr", 2},
      {"/proc/thread-self/fd/0", 0},
      {"/dev/fd/./2", 2},
      {"/dev/fd/007", 7},
      {"/dev/fd/9999999999", INT_MAX},
      {"/dev/fd/x", -1},
      {"/dev/fd/", -1},
      {"/proc/1/fd/1", -1},
      {"/dev/null", -1},
      {"/dev/stdout.gif", -1},
  };
  ASSERT_NE(getpid(), 1);
  for (const Case& c : cases) EXPECT_EQ(capture::DescriptorNamed(c.path), c.fd) << c.path;
}

// A descriptor that is closed, or open only for reading, is refused before the
// first frame, whichever way it is named.
TEST(Facecap, AClosedOrReadOnlyDescriptorIsRefusedAtOnce) {
  const std::string dir = FreshDir("closed");
  struct Case {
    std::string args, redirection, line;
  };
  const Case cases[] = {
      {"--gif /dev/stdout", ">&-", "facecap: standard output: cannot write: Bad file descriptor\n"},
      {"--gif -", ">&-", "facecap: standard output: cannot write: Bad file descriptor\n"},
      {"--rgb /proc/self/fd/1", ">&-", "facecap: standard output: cannot write: Bad file descriptor\n"},
      {"--rgb /dev/fd/7", "7>&-", "facecap: /dev/fd/7: cannot write: Bad file descriptor\n"},
      {"--rgb /dev/stdin", "< /dev/null", "facecap: standard input: cannot write: Bad file descriptor\n"},
      {"--rgb /proc/thread-self/fd/1", ">&-", "facecap: standard output: cannot write: Bad file descriptor\n"},
      // More than any descriptor can be.
      {"--rgb /dev/fd/9999999999", "", "facecap: /dev/fd/9999999999: cannot write: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    system(("rm -rf '" + dir + "/pngs'").c_str());
    const Result r = Facecap("litface --frames 20 --png '" + dir + "/pngs' " + c.args + " " + c.redirection);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.line) << c.args;
    EXPECT_EQ(Entries(dir + "/pngs").size(), 0u) << c.args << ": frames were made first";
  }
}

// Whether the tests can run the tool as another user (nobody): as root, with setpriv.
bool CanRunAsNobody() { return geteuid() == 0 && system("command -v setpriv > /dev/null") == 0; }
const char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups";
// nobody, and a member of group 44 besides its own.
const char kAsNobodyInGroup44[] = "setpriv --reuid=65534 --regid=65534 --groups=44";

// A file that a replacement would turn into another file (a second name, or
// another user's) is written in place; so is one in a folder that takes no
// new files, and one whose group its replacement could not have. A replaced
// file keeps its permissions and its group. What the user may not write, or
// what cannot be made either way, is refused before the first frame.
TEST(Facecap, FilesThatCannotBeReplacedAreWrittenInPlaceOrRefusedAtOnce) {
  const std::string dir = FreshDir("in_place");
  const std::string gif = GifBytes(2);
  const bool nobody = CanRunAsNobody();
  struct Case {
    const char* name;
    const char* as;          // the user who runs it: "" for this one
    const char* folderMode;  // chmod of the folder
    const char* fileSetup;   // run in the folder, as root, to make f.gif
    int status;
    const char* line;  // on standard error, after "facecap: <dir>/f.gif: "; empty when none
    bool inPlace;      // written in place: the same file after the run
    bool asRoot = false;  // the user who runs it must be root
  };
  const Case cases[] = {
      {"a second name", "", "755", "printf old > f.gif; ln f.gif other", 0, "", true},
      {"nobody's file in a folder nobody may not write", kAsNobody, "755", "printf old > f.gif; chown nobody f.gif", 0,
       "", true},
      {"a shared file in a sticky folder", kAsNobody, "1777", "printf old > f.gif; chmod 666 f.gif", 0, "", true},
      {"another user's file in an open folder", kAsNobody, "777", "printf old > f.gif; chmod 666 f.gif", 0, "", true},
      {"another user's file nobody may not write", kAsNobody, "777", "printf old > f.gif; chmod 644 f.gif", 1,
       "cannot write it in place (it belongs to another user): Permission denied", false},
      {"a new file in a folder nobody may not write", kAsNobody, "755", "", 1,
       "cannot create in its folder @: Permission denied", false},
      {"a file nobody may not write in a folder nobody may not write", kAsNobody, "755",
       "printf old > f.gif; chown nobody f.gif; chmod 444 f.gif", 1,
       "cannot write it in place (its folder @ takes no new files): Permission denied", false},
      // The shell refuses these too.
      {"nobody's own file that nobody may not write", kAsNobody, "777",
       "printf old > f.gif; chown nobody f.gif; chmod 444 f.gif", 1, "cannot write: Permission denied", false},
      {"nobody's own file that nobody's group may write only", kAsNobodyInGroup44, "777",
       "printf old > f.gif; chown nobody:44 f.gif; chmod 464 f.gif", 1, "cannot write: Permission denied", false},
      // Root may write a read-only file of its own; it stays read-only.
      {"root's own read-only file", "", "755", "printf old > f.gif; chmod 444 f.gif", 0, "", false, true},
      {"a file of a group nobody is in besides", kAsNobodyInGroup44, "777",
       "printf old > f.gif; chown nobody:44 f.gif; chmod 640 f.gif", 0, "", false},
      {"a file of a group nobody is not in", kAsNobody, "777",
       "printf old > f.gif; chown nobody:44 f.gif; chmod 620 f.gif", 0, "", true},
  };
  for (const Case& c : cases) {
    if ((*c.as || c.asRoot) && !nobody) continue;
    const std::string folder = dir + "/folder";
    system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str());
    if (*c.fileSetup) {
      ASSERT_EQ(system(("cd '" + folder + "' && " + c.fileSetup).c_str()), 0) << c.name;
    }
    ASSERT_EQ(system(("chmod " + std::string(c.folderMode) + " '" + folder + "'").c_str()), 0);
    struct stat before = {}, after = {};
    const bool existed = stat((folder + "/f.gif").c_str(), &before) == 0;
    const Result r = Facecap("litface --frames 2 --hashes --gif '" + folder + "/f.gif'", c.as);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    std::string line = c.line;
    if (line.find('@') != std::string::npos) line.replace(line.find('@'), 1, folder);
    EXPECT_EQ(r.err, line.empty() ? "" : "facecap: " + folder + "/f.gif: " + line + "\n") << c.name;
    if (c.status == 0) {
      EXPECT_EQ(Lines(r.out), 2) << c.name;
      EXPECT_TRUE(Slurp(folder + "/f.gif") == gif) << c.name;
      ASSERT_EQ(stat((folder + "/f.gif").c_str(), &after), 0);
      EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
      EXPECT_EQ(after.st_gid, before.st_gid) << c.name << ": the group changed";
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.name << ": the permissions changed";
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << c.name << (c.inPlace ? ": replaced" : ": not replaced");
      if (before.st_nlink > 1) {
        EXPECT_TRUE(Slurp(folder + "/other") == gif) << c.name;
      }
    } else {
      EXPECT_EQ(r.out, "") << c.name << ": frames were made first";
      EXPECT_EQ(existed ? Slurp(folder + "/f.gif") : "(none)", existed ? "old" : "(none)") << c.name;
    }
    EXPECT_EQ(Temporaries(folder), 0) << c.name;
    system(("chmod 755 '" + folder + "'").c_str());
  }
  if (!nobody) GTEST_SKIP() << "running as nobody needs root and setpriv; the cases as this user ran";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Whether the tests may run a script in a mount namespace of its own: as root, where unshare(1) may make one.
bool CanUnshareMounts() {
  return geteuid() == 0 && system("unshare -m sh -c 'mount --make-rprivate /' 2> /dev/null") == 0;
}

// A file mounted over another (as a container's -v file:file is) cannot be
// renamed over: it is found out before the first frame and written in place.
TEST(Facecap, AMountedFileIsWrittenInPlace) {
  if (!CanUnshareMounts()) GTEST_SKIP() << "a mount namespace of its own needs root and unshare(1)";
  const std::string dir = FreshDir("mounted");
  const std::string gif = GifBytes(4);
  const Result r = Shell("cd '" + dir + "' || exit 9; printf old > source; : > target; "
                         "FACECAP=\"$FACECAP\" unshare -m sh -c 'mount --make-rprivate / && "
                         "{ mount --bind source target || { : > cannot-mount; exit; }; } && "
                         "\"$FACECAP\" litface --frames 4 --gif target --hashes; echo $? > status; "
                         "cmp -s source target && echo same > seen'");
  if (access((dir + "/cannot-mount").c_str(), F_OK) == 0) GTEST_SKIP() << "no bind mount here: " << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), 4) << "the frames were made";
  EXPECT_EQ(Slurp(dir + "/status"), "0\n");
  EXPECT_EQ(Slurp(dir + "/seen"), "same\n") << "the mount was written through";
  EXPECT_TRUE(Slurp(dir + "/source") == gif);
  EXPECT_EQ(Slurp(dir + "/target"), "") << "the file under the mount was touched";
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"seen", "source", "status", "target"}));
}

// Where a new file cannot be made without a name (here, with no /proc to
// name it through), it is written under a hidden name, which a complete run
// renames and an end signal removes.
TEST(Facecap, WithoutProcAHiddenNameIsUsedAndRemoved) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's run-time needs /proc";
  if (!CanUnshareMounts()) GTEST_SKIP() << "a mount namespace of its own needs root and unshare(1)";
  const std::string dir = FreshDir("no_proc");
  const std::string gif = GifBytes(4);
  const Result r = Shell(
      "cd '" + dir + "' || exit 9; FACECAP=\"$FACECAP\" unshare -m sh -c 'mount --make-rprivate / && "
      "{ mount -t tmpfs none /proc || { : > cannot-mount; exit; }; } && "
      "\"$FACECAP\" litface --frames 4 --gif done.gif && "
      "{ \"$FACECAP\" litface --frames 100000000 --rgb long.rgb --png pngs & pid=$!; "
      "n=0; until ls -A | grep -q \"^\\.facecap-\" || [ $n -ge 600 ]; do sleep 0.05; n=$((n + 1)); done; "
      "ls -A > during; kill $pid; wait $pid 2> /dev/null; echo $? > status; } 2> /dev/null'");
  if (access((dir + "/cannot-mount").c_str(), F_OK) == 0) GTEST_SKIP() << "/proc cannot be covered here: " << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Slurp(dir + "/done.gif") == gif) << "a complete run";
  EXPECT_EQ(Slurp(dir + "/status"), "143\n") << "the end of SIGTERM";
  const std::string during = Slurp(dir + "/during");
  EXPECT_NE(("\n" + during).find("\n.facecap-"), std::string::npos) << during;
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"done.gif", "during", "pngs", "status"}));
  EXPECT_EQ(Temporaries(dir + "/pngs"), 0);
}

// Each file is on the disk before it takes its name, so that a crash just
// after never leaves the name on an empty file: a sync of the file comes
// before the link that names it and the rename over the final name.
TEST(Facecap, EachFileIsSyncedBeforeItIsNamed) {
  if (system("strace -o /dev/null true 2> /dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  const std::string dir = FreshDir("synced");
  // The leak checker of a sanitizer build cannot run under a tracer.
  const Result r = Shell("cd '" + dir + "' || exit 9; ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                         "strace -qq -o trace -e trace=fsync,fdatasync,linkat,rename "
                         "\"$FACECAP\" litface --frames 3 --gif g.gif --rgb r.rgb --png pngs");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<int, bool> synced;                // by descriptor: synced since it was last linked
  std::map<std::string, bool> linkedSynced;  // by the name linked
  std::vector<std::string> renamed;
  std::istringstream trace(Slurp(dir + "/trace"));
  for (std::string line; std::getline(trace, line);) {
    int fd = 0;
    char from[PATH_MAX], to[PATH_MAX];
    if (sscanf(line.c_str(), "fsync(%d)", &fd) == 1 || sscanf(line.c_str(), "fdatasync(%d)", &fd) == 1) {
      synced[fd] = true;
    } else if (sscanf(line.c_str(), "linkat(AT_FDCWD, \"/proc/self/fd/%d\", AT_FDCWD, \"%[^\"]\"", &fd, to) == 2) {
      linkedSynced[to] = synced[fd];
      synced[fd] = false;
    } else if (sscanf(line.c_str(), "rename(\"%[^\"]\", \"%[^\"]\")", from, to) == 2) {
      EXPECT_TRUE(linkedSynced[from]) << to << " was named before it was synced: " << line;
      renamed.push_back(to);
    }
  }
  std::sort(renamed.begin(), renamed.end());
  EXPECT_EQ(renamed, (std::vector<std::string>{"g.gif", "pngs/litface_0000.png", "pngs/litface_0001.png",
                                               "pngs/litface_0002.png", "r.rgb"}));
}

// A file written in place never looks complete after a failure: untouched
// while nothing was written, cut to nothing once its old contents were gone.
TEST(Facecap, AFileWrittenInPlaceIsCutWhenTheRunFails) {
  const std::string dir = FreshDir("in_place_fails");
  struct Case {
    const char* name;
    std::string script;  // run in dir, where f and its second name g hold "old"
    int status;
    const char* contents;  // of f and g after the run
  };
  const Case cases[] = {
      {"another output refused first", "\"$FACECAP\" litface --frames 3 --rgb f --gif missing/x.gif", 1, "old"},
      {"a write that fails", "trap '' XFSZ; ulimit -f 100; \"$FACECAP\" litface --frames 40 --rgb f", 1, ""},
      {"an end signal", "\"$FACECAP\" litface --frames 100000000 --rgb f & pid=$!; "
                        "n=0; while [ $(stat -c %s f) -lt 1000000 ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done; "
                        "kill $pid; wait $pid", 143, ""},
  };
  for (const Case& c : cases) {
    system(("cd '" + dir + "' && rm -rf ./* && printf old > f && ln f g").c_str());
    const Result r = Shell("cd '" + dir + "' || exit 9; " + c.script);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(Slurp(dir + "/f"), c.contents) << c.name;
    EXPECT_EQ(Slurp(dir + "/g"), c.contents) << c.name;
    EXPECT_EQ(Temporaries(dir), 0) << c.name;
  }
}

// Binary output is refused where standard output is a terminal (a pseudo-terminal
// made by script(1)); the hashes are text and go there.
TEST(Facecap, BinaryIsNotWrittenToATerminal) {
  if (system("command -v script > /dev/null") != 0) GTEST_SKIP() << "script(1) is not installed";
  const std::string dir = FreshDir("terminal");
  struct Case {
    const char* args;  // $t is the terminal's own name
    int status;
    std::string line;  // @ is the terminal's own name
  };
  const Case cases[] = {
      {"--rgb -", 2, "facecap: --rgb -: standard output is a terminal; redirect it to a file or a pipe\n"},
      {"--gif -", 2, "facecap: --gif -: standard output is a terminal; redirect it to a file or a pipe\n"},
      {"--gif /dev/stdout", 2,
       "facecap: --gif /dev/stdout: standard output is a terminal; redirect it to a file or a pipe\n"},
      // A terminal by a name of its own, with standard output elsewhere.
      {"--gif /dev/tty > /dev/null", 2,
       "facecap: --gif /dev/tty: /dev/tty is a terminal; redirect it to a file or a pipe\n"},
      {"--rgb \"$t\" > /dev/null", 2, "facecap: --rgb @: @ is a terminal; redirect it to a file or a pipe\n"},
      {"--png pngs --rgb /dev/tty > /dev/null", 2,
       "facecap: --rgb /dev/tty: /dev/tty is a terminal; redirect it to a file or a pipe\n"},
      {"--hashes", 0, ""},
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/run.sh") << "cd '" << dir << "'; t=$(tty); echo \"$t\" > tty; \"$FACECAP\" litface --frames 2 "
                                   << c.args << " 2> err; echo $? > status\n";
    const Result r = Shell("FACECAP=\"$FACECAP\" script -qec \"sh '" + dir + "/run.sh'\" /dev/null");
    EXPECT_EQ(Slurp(dir + "/status"), std::to_string(c.status) + "\n") << c.args << ": " << r.out;
    std::string line = c.line, tty = Slurp(dir + "/tty");
    ASSERT_EQ(tty.rfind("/dev/", 0), 0u) << tty;
    tty.pop_back();
    for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, tty);
    EXPECT_EQ(Slurp(dir + "/err"), line) << c.args;
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"err", "run.sh", "status", "tty"})) << c.args << ": left behind";
    EXPECT_LT(r.out.size(), 1000u) << c.args << ": bytes reached the terminal";
    if (c.status == 0) {
      EXPECT_EQ(Lines(r.out), 2) << r.out;
    }
  }
}

// A pipe whose reader made it non-blocking is full now and then; the writer
// waits for room and goes on.
TEST(Facecap, ANonBlockingPipeIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const char* argv[] = {MASK13_FACECAP, "litface", "--frames", "3", "--rgb", "-", nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  ASSERT_EQ(spawned, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {  // a slow reader
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << strerror(errno);
    got.append(buffer, size_t(n));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(got.size(), 3u * 192000);
  EXPECT_TRUE(got == RgbBytes(3));
}

// A name with a newline or another control character is quoted in the one
// line, as a shell would read it back.
TEST(Facecap, NamesWithControlCharactersKeepTheMessageOnOneLine) {
  const std::string dir = FreshDir("control");
  struct Case {
    std::string args;  // for sh; $n is a newline, $t a tab
    std::string line;  // after "facecap: "; @ is dir
  };
  const Case cases[] = {
      {"--gif \"@/a${n}b/x.gif\"", "$'@/a\\nb/x.gif': cannot create in its folder $'@/a\\nb': No such file or directory"},
      {"--png \"@/plain${t}file\"", "$'@/plain\\tfile': not a directory"},
      {"--rgb \"@/it's${n}gone/x\"", "$'@/it\\'s\\ngone/x': cannot create in its folder $'@/it\\'s\\ngone': No such file or directory"},
  };
  std::ofstream(dir + "/plain\tfile") << "x";
  for (const Case& c : cases) {
    std::string args = c.args, line = c.line;
    for (size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, dir);
    for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, dir);
    const Result r = Facecap("litface --frames 1 " + args, "n=$(printf '\\nx'); n=${n%x}; t=$(printf '\\t');");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, "facecap: " + line + "\n") << c.args;
  }
}

// The files without a name (made with O_TMPFILE) that process pid holds open in dir.
int Unnamed(pid_t pid, const std::string& dir) {
  char real[PATH_MAX];
  if (!realpath(dir.c_str(), real)) return -1;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd", prefix = std::string(real) + "/#";
  const std::string deleted = " (deleted)";
  int n = 0;
  for (const std::string& fd : Entries(fds)) {
    char link[PATH_MAX];
    const ssize_t length = readlink((fds + "/" + fd).c_str(), link, sizeof link);
    const std::string target(link, size_t(std::max<ssize_t>(length, 0)));
    n += target.rfind(prefix, 0) == 0 && target.size() > deleted.size() &&
         target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0;
  }
  return n;
}

// SIGINT, SIGTERM and SIGHUP end a long capture as they end any process,
// with none of its temporary files left; a signal ignored from the start
// stays ignored. The files being written have no name till they are whole,
// so that even SIGKILL, which no process can act on, leaves none.
TEST(Facecap, EndSignalsRemoveEveryTemporaryFile) {
  struct Case {
    int signal;
    bool ignoredFromTheStart;
  };
  for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true},
                       Case{SIGKILL, false}}) {
    const std::string dir = FreshDir("signals");
    const std::string gif = dir + "/u.gif", rgb = dir + "/u.rgb", pngs = dir + "/pngs";
    const char* argv[] = {MASK13_FACECAP, "litface", "--frames", "100000000", "--gif", gif.c_str(),
                          "--rgb", rgb.c_str(), "--png", pngs.c_str(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t set;
    sigemptyset(&set);
    posix_spawnattr_setsigmask(&attr, &set);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
      if (!(c.ignoredFromTheStart && s == c.signal)) sigaddset(&set, s);
    posix_spawnattr_setsigdefault(&attr, &set);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    if (c.ignoredFromTheStart) sigaction(c.signal, &ignore, &before);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, &attr, const_cast<char**>(argv), environ);
    if (c.ignoredFromTheStart) sigaction(c.signal, &before, nullptr);
    posix_spawnattr_destroy(&attr);
    ASSERT_EQ(spawned, 0);
    // Under way: the GIF's and the RGB file's new files are open, and a few PNGs are made.
    for (int wait = 0; wait < 1000 && (Unnamed(pid, dir) < 2 || Entries(pngs).size() < 3); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Unnamed(pid, dir), 2) << strsignal(c.signal);
    EXPECT_EQ(Temporaries(dir), 0) << strsignal(c.signal) << ": a file being written has a name";
    kill(pid, c.signal);
    int status = 0;
    if (c.ignoredFromTheStart) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "an ignored signal ended the run";
      kill(pid, SIGTERM);
    }
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const int expected = c.ignoredFromTheStart ? SIGTERM : c.signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == expected) << strsignal(c.signal) << ": " << status;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"pngs"}) << strsignal(c.signal);
    EXPECT_EQ(Temporaries(pngs), 0) << strsignal(c.signal);
    system(("rm -rf '" + dir + "'").c_str());
  }
}

// Every memory limit from too little to start the process to enough for the
// whole capture: each run either loads no further than the dynamic loader
// (which says so in its own words, or only "out of memory"),
// or writes everything, or gives one line and status 1 with nothing left
// behind; never a crash. The sanitizers' allocators reserve far more address
// space than any of these limits.
TEST(Facecap, OutOfMemoryIsOneLineAndStatusOne) {
  if (kAddressSanitizer) GTEST_SKIP() << "under the address sanitizer";
  const std::string dir = FreshDir("memory");
  std::vector<std::string> outcomes;
  bool written = false;
  for (int kib = 6000; kib <= 64000 && !written; kib += 100) {
    system(("rm -rf '" + dir + "'/* '" + dir + "'/.f*").c_str());
    const Result r = Facecap("litface --frames 4 --hashes --gif '" + dir + "/u.gif' --rgb '" + dir +
                                 "/u.rgb' --png '" + dir + "/pngs' > '" + dir + "/hashes'",
                             "ulimit -v " + std::to_string(kib) + ";");
    const std::string at = "ulimit -v " + std::to_string(kib) + ": " + r.err;
    if (r.status == 127) {  // the dynamic loader gave up before facecap ran
      EXPECT_TRUE(r.err.find("error while loading shared libraries") != std::string::npos ||
                  r.err == "out of memory\n")
          << at;
      continue;
    }
    ASSERT_TRUE(r.status == 0 || r.status == 1) << at << " status " << r.status;
    if (r.status == 0) {
      written = true;
      EXPECT_EQ(r.err, "") << at;
      EXPECT_EQ(Slurp(dir + "/u.rgb").size(), 4u * 192000) << at;
      EXPECT_EQ(Lines(Slurp(dir + "/hashes")), 4) << at;
      continue;
    }
    EXPECT_EQ(Lines(r.err), 1) << at;
    EXPECT_EQ(r.err.rfind("facecap: out of memory while ", 0), 0u) << at;
    const std::string outcome = r.err.substr(0, r.err.find(' ', 30));  // "... while running" or "... while writing"
    if (std::find(outcomes.begin(), outcomes.end(), outcome) == outcomes.end()) outcomes.push_back(outcome);
    struct stat st;
    EXPECT_NE(stat((dir + "/u.gif").c_str(), &st), 0) << at;
    EXPECT_NE(stat((dir + "/u.rgb").c_str(), &st), 0) << at;
    EXPECT_EQ(Temporaries(dir) + Temporaries(dir + "/pngs"), 0) << at;
  }
  EXPECT_TRUE(written) << "no limit up to 64 MB let the capture through";
  // Memory ran out both in the program's own start and in writing the outputs.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"facecap: out of memory while running",
                                                "facecap: out of memory while writing"}));
}

// A frame and a palette with no symmetry to hide a flip or a swap, and
// pixels that compress badly, so the PNG is some kilobytes.
struct Fixture {
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameBytes), dac = std::vector<uint8_t>(kPaletteBytes);
  Fixture() {
    uint32_t state = 13;
    for (int p = 0; p < kFrameBytes; ++p) {
      state = state * 1103515245u + 12345u;
      frame[p] = uint8_t(p % kFrameWidth < 100 ? state >> 24 : p / kFrameWidth);
    }
    for (int i = 0; i < kPaletteBytes; ++i) dac[i] = uint8_t((i * 7 + i / 3) & 63);
  }
  bool Matches(const std::string& path) const {
    std::vector<uint8_t> pixels, rgb;
    if (!ReadIndexedPng(path, pixels, rgb) || pixels != frame || rgb.size() != size_t(kPaletteBytes)) return false;
    for (int i = 0; i < kPaletteBytes; ++i)
      if (rgb[i] != ((dac[i] << 2) | (dac[i] >> 4))) return false;
    return true;
  }
};

// The writer the desktop's screenshots share: the same bytes to any sink and
// to a stream.
TEST(FramePng, TheSameBytesToASinkAndAStream) {
  const Fixture f;
  std::string collected;
  const auto collect = [](void* context, const uint8_t* data, size_t size) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
    return true;
  };
  ASSERT_EQ(png::WriteFrame(collect, &collected, f.frame.data(), f.dac.data()), png::Result::kWritten);
  ASSERT_GT(collected.size(), 20000u);

  const std::string dir = FreshDir("frame_png");
  std::string error;
  FILE* stream = fopen((dir + "/stream.png").c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(png::WriteFrame(stream, f.frame.data(), f.dac.data(), error)) << error;
  fclose(stream);
  EXPECT_TRUE(Slurp(dir + "/stream.png") == collected);
  EXPECT_TRUE(f.Matches(dir + "/stream.png"));
}

TEST(FramePng, FailuresSayWhy) {
  const Fixture f;
  std::string error;
  FILE* full = fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(png::WriteFrame(full, f.frame.data(), f.dac.data(), error));
  EXPECT_EQ(error, "cannot write: No space left on device");
  fclose(full);

  // A sink that refuses is offered nothing more.
  struct Refusing {
    size_t room = 100, calls = 0, after = 0;
  } refusing;
  const auto refuse = [](void* context, const uint8_t*, size_t size) {
    Refusing& r = *static_cast<Refusing*>(context);
    r.after += r.room == 0;
    ++r.calls;
    if (size > r.room) return r.room = 0, false;
    r.room -= size;
    return true;
  };
  EXPECT_EQ(png::WriteFrame(refuse, &refusing, f.frame.data(), f.dac.data()), png::Result::kSinkFailed);
  EXPECT_GT(refusing.calls, 0u);
  EXPECT_EQ(refusing.after, 0u) << "bytes offered after the refusal";
}

// The video recipe in docs/facecap.md, as it stands there: H.264 in yuv420p that
// players take, at the VGA's own 70.086 frames a second (its 25.175 MHz dot
// clock over 800 x 449 dots a frame), its pixels 5:6 so that it shows at 4:3.
TEST(Facecap, TheManualsVideoRecipeGivesAnMp4AtTheTrueSpeedAndShape) {
  if (system("command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null") != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
  const std::string page = Slurp(MASK13_SOURCE_DIR "/docs/facecap.md");
  const std::string tool = "build/tools/facecap/facecap ";
  const size_t at = page.find(tool + "depthface --rgb - | ffmpeg ");
  ASSERT_NE(at, std::string::npos) << "no video recipe in docs/facecap.md";
  std::string recipe;
  for (size_t line = at;;) {  // the command and its continued lines
    const size_t end = page.find('\n', line);
    recipe += page.substr(line, end - line) + "\n";
    if (page[end - 1] != '\\') break;
    line = end + 1;
  }
  recipe.replace(0, tool.size(), "\"$FACECAP\" ");
  ASSERT_NE(recipe.find(" depthface.mp4\n"), std::string::npos) << recipe;

  const std::string dir = FreshDir("video");
  const Result made = Shell("cd '" + dir + "' && " + recipe);
  ASSERT_EQ(made.status, 0) << recipe << made.err;
  const Result probed = Shell("ffprobe -v error -select_streams v:0 -show_entries "
                              "stream=codec_name,pix_fmt,width,height,sample_aspect_ratio,display_aspect_ratio,"
                              "r_frame_rate,avg_frame_rate,nb_frames,duration -of default=noprint_wrappers=1 '" +
                              dir + "/depthface.mp4'");
  ASSERT_EQ(probed.status, 0) << probed.err;
  std::map<std::string, std::string> stream;
  std::istringstream lines(probed.out);
  for (std::string line; std::getline(lines, line);)
    if (const size_t equals = line.find('='); equals != std::string::npos)
      stream[line.substr(0, equals)] = line.substr(equals + 1);
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["pix_fmt"], "yuv420p");
  EXPECT_EQ(stream["width"] + "x" + stream["height"], "320x200");
  EXPECT_EQ(stream["sample_aspect_ratio"], "5:6");
  EXPECT_EQ(stream["display_aspect_ratio"], "4:3");
  EXPECT_EQ(stream["nb_frames"], "360") << "one cycle";
  // The rates exactly 25175000 / 359200.
  for (const char* rate : {"r_frame_rate", "avg_frame_rate"}) {
    long long num = 0, den = 0;
    ASSERT_EQ(sscanf(stream[rate].c_str(), "%lld/%lld", &num, &den), 2) << rate << "=" << stream[rate];
    EXPECT_EQ(num * 359200, den * 25175000) << rate << "=" << stream[rate];
  }
  // 360 frames at that rate last 5.1365 s.
  EXPECT_NEAR(atof(stream["duration"].c_str()), 360.0 * 359200 / 25175000, 0.001) << stream["duration"];
}

}  // namespace
}  // namespace mask13::test
