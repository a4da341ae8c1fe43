// facecap: runs envface, litface or depthface headless and writes what its
// frames showed. The program goes through its own start-up and frame loop;
// the retrace wait returns at once and no keystroke ever waits.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tools/facecap/capture.h"
#include "version.h"

using namespace mask13;

namespace {

constexpr long long kMaxFrames = 100000000;
constexpr long long kMaxStart = 100000000;

const char kUsage[] =
    "usage: facecap PROGRAM [--frames N] [--start K] [--hashes] [--png DIR] [--gif FILE|-] [--rgb FILE|-]\n"
    "       facecap --help | --version\n"
    "  PROGRAM     envface, litface or depthface\n"
    "  --frames N  frames to write, 1 to 100000000, from frame K on (default 360, one cycle of the angles)\n"
    "  --start K   first frame to write, 0 to 100000000; frame 0 is drawn at angles 0 (default 0)\n"
    "  --hashes    one line per frame on standard output: 'k <sha256 of the 64,000-byte screen>'\n"
    "  --png DIR   one 8-bit indexed PNG per frame, DIR/PROGRAM_kkkk.png, with as many digits\n"
    "              as the last frame's number needs (at least 4), its pixels 5:6 as on a 4:3 monitor\n"
    "  --gif FILE  an animated GIF at the original speed (every second frame, 35 per second)\n"
    "  --rgb FILE  raw RGB24 frames, 320 x 200\n"
    "A FILE of - is standard output. With no output named, --hashes is assumed. Each option\n"
    "may be given once, as --option VALUE or --option=VALUE.\n"
    "Where outputs go, each found out before the first frame:\n"
    "  -, /dev/stdout, /dev/stderr, /dev/fd/N  the open descriptor, at its position, in its\n"
    "              mode (appending stays appending); binary output is refused on a terminal\n"
    "  a file      written under a temporary name in its folder, renamed over it when complete\n"
    "  a file with other names (hard links), another user's, or in a folder that takes no new\n"
    "              files: written in place, and cut to nothing if the run fails\n"
    "  a device, a FIFO: written straight\n"
    "An output that can be made neither way is refused at once, in one line.\n";

int Usage(const std::string& problem) {
  fprintf(stderr, "facecap: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Text on standard output, for --help and --version: 0, or 1 when it cannot be written.
int Say(const char* text) {
  fputs(text, stdout);
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fprintf(stderr, "facecap: standard output: cannot write: %s\n", strerror(errno));
  return 1;
}

bool ParseCount(const char* text, long long min, long long max, long long& value) {
  if (!*text) return false;
  value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > max) return false;
  }
  return value >= min;
}

struct Options {
  const ProgramDesc* program = nullptr;
  long long frames = kCycleFrames, start = 0;
  bool hashes = false;
  std::string pngDir, gifPath, rgbPath;
};

// An output as the command line named it, for the check that no two share a file.
struct Named {
  std::string option;  // "--gif FILE" as it reads in a message
  std::string path;    // "-" for standard output
};

// The program that the arguments name, or nullptr: the first that is no option.
const ProgramDesc* NamedProgram(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') return FindProgram(argv[i]);
  return nullptr;
}

// -1 when the arguments are good; otherwise the exit status, the message given.
int Parse(int argc, char** argv, Options& o) {
  // --help and --version answer wherever they stand, before anything is checked.
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) return Say(kUsage);
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--version")) return Say("facecap (mask13) " MASK13_VERSION "\n");

  std::vector<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.empty() || arg[0] != '-') {
      if (o.program) return Usage("unexpected argument '" + arg + "' (the program is " + o.program->name + ")");
      o.program = FindProgram(arg.c_str());
      if (!o.program) return Usage("unknown program '" + arg + "'");
      continue;
    }
    // --option=VALUE is --option VALUE, its value plainly meant as one.
    const size_t equals = arg.find('=');
    const bool joined = equals != std::string::npos;
    std::string joinedValue;
    if (joined) {
      joinedValue = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const bool known = arg == "--hashes" || arg == "--frames" || arg == "--start" || arg == "--png" ||
                       arg == "--gif" || arg == "--rgb";
    if (!known) return Usage("unknown argument '" + std::string(argv[i]) + "'");
    for (const std::string& s : seen)
      if (s == arg) return Usage(arg + " given twice");
    seen.push_back(arg);
    if (arg == "--hashes") {
      if (joined) return Usage("--hashes takes no value, not '" + joinedValue + "'");
      o.hashes = true;
      continue;
    }
    const char* value = joined ? joinedValue.c_str() : i + 1 < argc ? argv[++i] : nullptr;
    if (arg == "--frames" || arg == "--start") {
      const bool frames = arg == "--frames";
      const long long min = frames ? 1 : 0, max = frames ? kMaxFrames : kMaxStart;
      const std::string range = std::to_string(min) + " to " + std::to_string(max);
      if (!value) return Usage(arg + " needs a whole number from " + range);
      if (!ParseCount(value, min, max, frames ? o.frames : o.start))
        return Usage(arg + " needs a whole number from " + range + ", not '" + value + "'");
      continue;
    }
    const bool png = arg == "--png";
    if (!value || !*value) return Usage(arg + (png ? " needs a directory" : " needs a path or -"));
    const std::string path = value;
    if (png && path == "-")
      return Usage("--png needs a directory, not - (standard output is no directory; for one named -, write ./-)");
    // A value that looks like an option is one that lost its own value.
    if (!joined && path[0] == '-' && path != "-")
      return Usage(arg + " needs a path, not '" + path + "' (for a file of that name, write ./" + path + ")");
    (png ? o.pngDir : arg == "--gif" ? o.gifPath : o.rgbPath) = path;
  }
  if (!o.program) return Usage("no program named");
  if (!o.hashes && o.pngDir.empty() && o.gifPath.empty() && o.rgbPath.empty()) o.hashes = true;

  std::vector<Named> named;
  if (o.hashes) named.push_back({"--hashes", "-"});
  if (!o.pngDir.empty()) named.push_back({"--png " + o.pngDir, o.pngDir});
  if (!o.gifPath.empty()) named.push_back({"--gif " + o.gifPath, o.gifPath});
  if (!o.rgbPath.empty()) named.push_back({"--rgb " + o.rgbPath, o.rgbPath});
  for (size_t a = 0; a < named.size(); ++a)
    for (size_t b = a + 1; b < named.size(); ++b) {
      const Named &x = named[a], &y = named[b];
      if (x.path == "-" && y.path == "-")
        return Usage(x.option + " and " + y.option + " both write to standard output");
      if (x.path == y.path || capture::SameFile(x.path, y.path))
        return Usage(x.option + (x.option == "--hashes" ? " (standard output)" : "") + " and " + y.option +
                     " write to the same file");
    }
  return -1;
}

// Standard input, output and error that were closed stay unusable, but their
// numbers are taken, so that no output file is opened under them and written
// as though it were one of them.
void HoldStandardNumbers() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int held = open("/dev/null", O_RDONLY);
      if (held >= 0 && held != fd) close(held);
    }
}

int Capture(const Options& o) {
  const ProgramDesc& program = *o.program;
  std::string error;
  if (!o.pngDir.empty()) {
    const std::string dir = capture::Quoted(o.pngDir);
    if (mkdir(o.pngDir.c_str(), 0777) != 0 && errno != EEXIST) {
      fprintf(stderr, "facecap: %s: cannot create directory: %s\n", dir.c_str(), strerror(errno));
      return 1;
    }
    struct stat st;
    if (stat(o.pngDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      fprintf(stderr, "facecap: %s: not a directory\n", dir.c_str());
      return 1;
    }
  }
  // Binary data is not written to a terminal, where it would only garble the screen.
  for (const std::string* path : {&o.gifPath, &o.rgbPath})
    if (capture::IsTerminal(*path)) {
      fprintf(stderr, "facecap: %s %s: %s is a terminal; redirect it to a file or a pipe\n",
              path == &o.gifPath ? "--gif" : "--rgb", capture::Quoted(*path).c_str(),
              capture::Output(*path).Name().c_str());
      return 2;
    }
  // Every output is opened, or found out, before the first frame.
  capture::Output hashes("-");
  capture::Output rgb(o.rgbPath);
  capture::GifWriter gif(o.gifPath);
  if ((o.hashes && !hashes.Open(error)) || (!o.rgbPath.empty() && !rgb.Open(error)) ||
      (!o.gifPath.empty() && !gif.Open(error)) || (!o.pngDir.empty() && !capture::CanCreateIn(o.pngDir, error))) {
    fprintf(stderr, "facecap: %s\n", error.c_str());
    return 1;
  }

  // PNG names sort in frame order: as many digits as the last frame's number has, at least 4.
  const long long last = o.start + o.frames - 1;
  int digits = 4;
  for (long long limit = 10000; last >= limit; limit *= 10) ++digits;
  // Every record and block that a frame reads is back where start-up left it
  // after each whole cycle of the angles, so a far start runs only the frames
  // after the last whole cycle before it.
  const long long skipped = o.start % kCycleFrames;
  std::vector<uint8_t> rgbFrame(o.rgbPath.empty() ? 0 : kFrameBytes * 3);
  std::string line, pngPath;
  const headless::FrameSink sink = [&](int k, const uint8_t* screen, const uint8_t* dac) {
    if (k < skipped) return true;
    const long long j = k - skipped;  // the j-th frame written
    const long long n = o.start + j;  // its number
    if (o.hashes) {
      line = std::to_string(n) + " " + capture::Sha256Hex(screen, kFrameBytes) + "\n";
      if (!hashes.Write(line.data(), line.size(), error)) return false;
    }
    if (!o.pngDir.empty()) {
      char name[64];
      snprintf(name, sizeof name, "/%s_%0*lld.png", program.name, digits, n);
      pngPath = o.pngDir + name;
      if (!capture::WritePng(pngPath, screen, dac, error)) return false;
    }
    if (!o.gifPath.empty() && j % 2 == 0 && !gif.Add(screen, dac, capture::GifDelay(int(j / 2)), error))
      return false;
    if (!o.rgbPath.empty()) {
      capture::ToRgb(screen, dac, rgbFrame.data());
      if (!rgb.Write(rgbFrame.data(), rgbFrame.size(), error)) return false;
    }
    return true;
  };
  const headless::RunResult run = headless::Run(program, int(skipped + o.frames), sink);
  if (error.empty() && run.status != 0) error = run.err.substr(0, run.err.find('\n'));  // the program's own line

  if (error.empty() && !o.gifPath.empty()) gif.Finish(error);
  if (error.empty() && !o.rgbPath.empty()) rgb.Finish(error);
  if (!error.empty()) {
    fprintf(stderr, "facecap: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Whether there is room to begin. With less, the C++ runtime may have been
// refused even the reserve it keeps for reporting exceptions, and a failed
// allocation would end the process instead of reaching the report below.
bool RoomToStart() {
  static void* volatile room;  // volatile: the allocation is not optimised away
  room = malloc(size_t(1) << 20);
  if (!room) return false;
  free(room);
  room = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Made now, while there is memory for it.
  char outOfMemory[96] = "facecap: out of memory\n";
  if (const ProgramDesc* named = NamedProgram(argc, argv))
    snprintf(outOfMemory, sizeof outOfMemory, "facecap: out of memory while running %s\n", named->name);
  if (!RoomToStart()) {
    fputs(outOfMemory, stderr);
    return 1;
  }
  try {
    Options options;
    const int refused = Parse(argc, argv, options);
    if (refused >= 0) return refused;
    HoldStandardNumbers();
    capture::RemoveTemporariesOnSignals();
    return Capture(options);
  } catch (const std::bad_alloc&) {
    // Every output has been abandoned on the way out here.
    capture::RemoveTemporaries();
    fputs(outOfMemory, stderr);
    return 1;
  }
}
