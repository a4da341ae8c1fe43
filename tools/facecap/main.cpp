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

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/files/files.h"
#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tools/facecap/capture.h"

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
    "  -, /dev/stdout, /dev/stderr, /dev/fd/N, however spelt  the open descriptor, at its\n"
    "              position, in its mode (appending stays appending)\n"
    "  a file      written as a new file in its folder, renamed over it when complete; it\n"
    "              keeps its permissions and group; one you may not write is refused\n"
    "  a file with other names (hard links), another user's, a mount point, or in a folder\n"
    "              that takes no new files: written in place, and cut to nothing if the run fails\n"
    "  a device, a FIFO: written straight; binary output is refused on a terminal\n"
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

const cli::Option kOptions[] = {
    {"--frames", "a whole number from 1 to 100000000"},
    {"--start", "a whole number from 0 to 100000000"},
    {"--hashes"},
    {"--png", "a directory"},
    {"--gif", "a path or -"},
    {"--rgb", "a path or -"},
};

// The program an operand names; "" when it is good, otherwise why not.
std::string TakeProgram(const std::string& name, Options& o) {
  if (o.program) return "unexpected argument '" + name + "' (the program is " + o.program->name + ")";
  o.program = FindProgram(name.c_str());
  return o.program ? "" : "unknown program '" + name + "'";
}

// An option's value into the options; "" when it is good, otherwise why not.
std::string TakeValue(const cli::Argument& a, Options& o) {
  const std::string name = a.option->name, &value = a.value;
  if (name == "--hashes") {
    o.hashes = true;
    return "";
  }
  if (name == "--frames" || name == "--start") {
    const bool frames = name == "--frames";
    const long long min = frames ? 1 : 0, max = frames ? kMaxFrames : kMaxStart;
    if (ParseCount(value.c_str(), min, max, frames ? o.frames : o.start)) return "";
    return name + " needs " + a.option->needs + ", not '" + value + "'";
  }
  if (value.empty()) return name + " needs " + a.option->needs;
  const bool png = name == "--png";
  if (png && value == "-")
    return "--png needs a directory, not - (standard output is no directory; for one named -, write ./-)";
  // A value that looks like an option is one that lost its own value.
  if (!a.joined && value[0] == '-' && value != "-")
    return name + " needs a path, not '" + value + "' (for a file of that name, write ./" + value + ")";
  (png ? o.pngDir : name == "--gif" ? o.gifPath : o.rgbPath) = value;
  return "";
}

// "" when no two outputs write to one place, otherwise which two do.
std::string OutputsApart(const Options& o) {
  std::vector<Named> named;
  if (o.hashes) named.push_back({"--hashes", "-"});
  if (!o.pngDir.empty()) named.push_back({"--png " + capture::Quoted(o.pngDir), o.pngDir});
  if (!o.gifPath.empty()) named.push_back({"--gif " + capture::Quoted(o.gifPath), o.gifPath});
  if (!o.rgbPath.empty()) named.push_back({"--rgb " + capture::Quoted(o.rgbPath), o.rgbPath});
  for (size_t a = 0; a < named.size(); ++a)
    for (size_t b = a + 1; b < named.size(); ++b) {
      const Named &x = named[a], &y = named[b];
      if (x.path == "-" && y.path == "-") return x.option + " and " + y.option + " both write to standard output";
      if (capture::SameFile(x.path, y.path))
        return x.option + (x.option == "--hashes" ? " (standard output)" : "") + " and " + y.option +
               " write to the same file";
    }
  return "";
}

// -1 when the arguments are good; otherwise the exit status, the message given.
int Parse(int argc, char** argv, Options& o) {
  const cli::CommandLine line = cli::Read(argc, argv, kOptions);
  if (line.ask == cli::CommandLine::Ask::kHelp) return Say(kUsage);
  if (line.ask == cli::CommandLine::Ask::kVersion) return Say((cli::VersionLine("facecap") + "\n").c_str());
  for (const cli::Argument& a : line.arguments) {
    const std::string problem = a.option ? TakeValue(a, o) : TakeProgram(a.value, o);
    if (!problem.empty()) return Usage(problem);
  }
  if (line.ask == cli::CommandLine::Ask::kBadUsage) return Usage(line.problem);
  if (!o.program) return Usage("no program named");
  if (!o.hashes && o.pngDir.empty() && o.gifPath.empty() && o.rgbPath.empty()) o.hashes = true;
  const std::string clash = OutputsApart(o);
  return clash.empty() ? -1 : Usage(clash);
}

// The directory for --png, made if it is not there (`made` says whether it
// was): "" once it is there, otherwise why not.
std::string MakePngDirectory(const std::string& dir, bool& made) {
  const std::string name = capture::Quoted(dir);
  made = mkdir(dir.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return name + ": cannot create directory: " + strerror(errno);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return name + ": not a directory";
  return "";
}

// PNG names sort in frame order: as many digits as the last frame's number
// has, at least 4.
int PngDigits(const Options& o) {
  int digits = 4;
  for (long long limit = 10000; o.start + o.frames - 1 >= limit; limit *= 10) ++digits;
  return digits;
}

// Frame n's PNG in the --png directory: PROGRAM_kkkk.png.
std::string PngName(const Options& o, long long n) {
  std::string number = std::to_string(n);
  number.insert(0, size_t(std::max(0, PngDigits(o) - int(number.size()))), '0');
  return std::string(o.program->name) + "_" + number + ".png";
}

// Whether a name in the --png directory is that of a frame the run writes.
bool IsPngOfTheRun(const Options& o, const std::string& name) {
  const std::string prefix = std::string(o.program->name) + "_";
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 5) return false;
  long long n = 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return ParseCount(digits.c_str(), o.start, o.start + o.frames - 1, n) && PngName(o, n) == name;
}

// "" when no other output lands in the --png directory under the name of a
// frame the run writes there, otherwise which output does. The directory is
// there by now.
std::string PngsApart(const Options& o) {
  if (o.pngDir.empty()) return "";
  const auto isFrame = [&](const std::string& name) { return IsPngOfTheRun(o, name); };
  for (const Named& other : {Named{"--hashes (standard output)", o.hashes ? "-" : ""},
                             Named{"--gif " + capture::Quoted(o.gifPath), o.gifPath},
                             Named{"--rgb " + capture::Quoted(o.rgbPath), o.rgbPath}}) {
    if (other.path.empty()) continue;
    const std::string frame = capture::LandsInFolder(other.path, o.pngDir, isFrame);
    if (!frame.empty())
      return "--png " + capture::Quoted(o.pngDir) + " (its " + capture::Quoted(frame) + ") and " + other.option +
             " write to the same file";
  }
  return "";
}

// The outputs that the options name, each frame written to every one.
class Outputs {
 public:
  explicit Outputs(const Options& o)
      : o_(o),
        hashes_("-", capture::Output::Kind::kText),
        rgb_(o.rgbPath),
        gif_(o.gifPath),
        rgbFrame_(o.rgbPath.empty() ? 0 : kFrameBytes * 3) {}

  // Every output opened, or found out, before the first frame; the PNGs'
  // folder takes new files.
  bool Open(std::string& error) {
    return (!o_.hashes || hashes_.Open(error)) && (o_.rgbPath.empty() || rgb_.Open(error)) &&
           (o_.gifPath.empty() || gif_.Open(error)) && (o_.pngDir.empty() || capture::CanCreateIn(o_.pngDir, error));
  }

  // After a failed Open: the binary output refused on a terminal, as the
  // command line named it, or "".
  std::string OnATerminal() const {
    if (rgb_.RefusedTerminal()) return "--rgb " + capture::Quoted(o_.rgbPath);
    if (gif_.RefusedTerminal()) return "--gif " + capture::Quoted(o_.gifPath);
    return "";
  }

  // Frame n, the j-th written.
  bool Write(long long n, long long j, const uint8_t* screen, const uint8_t* dac, std::string& error) {
    if (o_.hashes) {
      line_ = std::to_string(n) + " " + capture::Sha256Hex(screen, kFrameBytes) + "\n";
      if (!hashes_.Write(line_.data(), line_.size(), error)) return false;
    }
    if (!o_.pngDir.empty()) {
      pngPath_ = o_.pngDir + "/" + PngName(o_, n);
      if (!capture::WritePng(pngPath_, screen, dac, error)) return false;
    }
    if (!o_.gifPath.empty() && j % 2 == 0 && !gif_.Add(screen, dac, capture::GifDelay(int(j / 2)), error))
      return false;
    if (!o_.rgbPath.empty()) {
      capture::ToRgb(screen, dac, rgbFrame_.data());
      if (!rgb_.Write(rgbFrame_.data(), rgbFrame_.size(), error)) return false;
    }
    return true;
  }

  // Every file complete under its name.
  bool Finish(std::string& error) {
    return (o_.gifPath.empty() || gif_.Finish(error)) && (o_.rgbPath.empty() || rgb_.Finish(error));
  }

 private:
  const Options& o_;
  capture::Output hashes_, rgb_;
  capture::GifWriter gif_;
  std::vector<uint8_t> rgbFrame_;
  std::string line_, pngPath_;
};

// The --png folder when this run made it: removed again, once every output
// in it is abandoned, if the run is refused before its first frame.
struct MadeFolder {
  std::string path;
  bool keep = false;
  ~MadeFolder() {
    if (!path.empty() && !keep) rmdir(path.c_str());
  }
};

int Capture(const Options& o) {
  MadeFolder made;
  bool madeDir = false;
  std::string error = o.pngDir.empty() ? "" : MakePngDirectory(o.pngDir, madeDir);
  if (madeDir) made.path = o.pngDir;
  if (!error.empty()) {
    fprintf(stderr, "facecap: %s\n", error.c_str());
    return 1;
  }
  Outputs outputs(o);  // abandoned before the folder goes
  if (const std::string clash = PngsApart(o); !clash.empty()) return Usage(clash);
  if (!outputs.Open(error)) {
    // Binary data is not written to a terminal, where it would only garble the screen.
    const std::string option = outputs.OnATerminal();
    if (option.empty()) {
      fprintf(stderr, "facecap: %s\n", error.c_str());
      return 1;
    }
    fprintf(stderr, "facecap: %s: %s; redirect it to a file or a pipe\n", option.c_str(), error.c_str());
    return 2;
  }
  made.keep = true;
  // Every record and block that a frame reads is back where start-up left it
  // after each whole cycle of the angles, so a far start runs only the frames
  // after the last whole cycle before it.
  const long long skipped = o.start % kCycleFrames;
  const headless::FrameSink sink = [&](int k, const uint8_t* screen, const uint8_t* dac) {
    return k < skipped || outputs.Write(o.start + (k - skipped), k - skipped, screen, dac, error);
  };
  const headless::RunResult run = headless::Run(*o.program, int(skipped + o.frames), sink);
  if (error.empty() && run.status != 0) error = run.err.substr(0, run.err.find('\n'));  // the program's own line
  if (error.empty()) outputs.Finish(error);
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
    // Closed standard descriptors stay unusable, and no output file is
    // opened under their numbers and written as though it were one of them.
    files::HoldStandardDescriptors();
    capture::RemoveTemporariesOnSignals();
    return Capture(options);
  } catch (const std::bad_alloc&) {
    // Every output has been abandoned on the way out here.
    capture::RemoveTemporaries();
    fputs(outOfMemory, stderr);
    return 1;
  }
}
