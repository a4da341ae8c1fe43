// facecap: runs envface, litface or depthface headless and writes what its
// frames showed. The program goes through its own start-up and frame loop;
// the retrace wait returns at once and no keystroke ever waits.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tools/facecap/capture.h"

using namespace mask13;

namespace {

const char kUsage[] =
    "usage: facecap PROGRAM [--frames N] [--start K] [--hashes] [--png DIR] [--gif FILE] [--rgb -|FILE]\n"
    "  PROGRAM     envface, litface or depthface\n"
    "  --frames N  frames to write, from frame K on (default 360, one cycle of the angles)\n"
    "  --start K   first frame to write; frame 0 is drawn at angles 0 (default 0)\n"
    "  --hashes    one line per frame on standard output: 'k <sha256 of the 64,000-byte screen>'\n"
    "  --png DIR   one 8-bit indexed PNG per frame, DIR/PROGRAM_kkkk.png\n"
    "  --gif FILE  an animated GIF at the original speed (every second frame, 35 per second)\n"
    "  --rgb -     raw RGB24 frames, 320 x 200, on standard output (or into FILE)\n"
    "With no output named, --hashes is assumed.\n";

int Usage(const char* problem) {
  fprintf(stderr, "facecap: %s\n%s", problem, kUsage);
  return 2;
}

bool ParseCount(const char* text, long long max, long long& value) {
  if (!*text) return false;
  value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > max) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no program named");
  if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
    fputs(kUsage, stdout);
    return 0;
  }
  const ProgramDesc* program = FindProgram(argv[1]);
  if (!program) return Usage((std::string("unknown program '") + argv[1] + "'").c_str());

  long long frames = kCycleFrames, start = 0;
  bool hashes = false;
  std::string pngDir, gifPath, rgbPath;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--hashes") {
      hashes = true;
    } else if (arg == "--frames" || arg == "--start") {
      if (!hasValue) return Usage((arg + " needs a number").c_str());
      long long& target = arg == "--frames" ? frames : start;
      if (!ParseCount(argv[++i], 100000000, target)) return Usage((arg + " needs a whole number").c_str());
    } else if (arg == "--png" || arg == "--gif" || arg == "--rgb") {
      if (!hasValue || !*argv[i + 1]) return Usage((arg + " needs a path").c_str());
      (arg == "--png" ? pngDir : arg == "--gif" ? gifPath : rgbPath) = argv[++i];
    } else {
      return Usage(("unknown argument '" + arg + "'").c_str());
    }
  }
  if (frames < 1) return Usage("--frames must be at least 1");
  if (!hashes && pngDir.empty() && gifPath.empty() && rgbPath.empty()) hashes = true;
  if (hashes && rgbPath == "-") return Usage("--hashes and --rgb - both want standard output");

  if (!pngDir.empty()) {
    errno = 0;
    if (mkdir(pngDir.c_str(), 0777) != 0 && errno != EEXIST) {
      fprintf(stderr, "facecap: %s: cannot create directory: %s\n", pngDir.c_str(), strerror(errno));
      return 1;
    }
    struct stat st;
    if (stat(pngDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      fprintf(stderr, "facecap: %s: not a directory\n", pngDir.c_str());
      return 1;
    }
  }
  FILE* rgb = nullptr;
  std::string rgbTemp;
  if (rgbPath == "-") {
    rgb = stdout;
  } else if (!rgbPath.empty()) {
    rgbTemp = rgbPath + ".part";
    rgb = fopen(rgbTemp.c_str(), "wb");
    if (!rgb) {
      fprintf(stderr, "facecap: %s: cannot create: %s\n", rgbPath.c_str(), strerror(errno));
      return 1;
    }
  }

  capture::GifWriter gif(gifPath);
  std::string error;
  std::vector<uint8_t> rgbFrame(kFrameBytes * 3);
  const headless::FrameSink sink = [&](int k, const uint8_t* screen, const uint8_t* dac) {
    if (k < start || !error.empty()) return;
    if (hashes) printf("%d %s\n", k, capture::Sha256Hex(screen, kFrameBytes).c_str());
    if (!pngDir.empty()) {
      char name[64];
      snprintf(name, sizeof name, "/%s_%04d.png", program->name, k);
      capture::WritePng(pngDir + name, screen, dac, error);
    }
    const int j = int(k - start);
    if (!gifPath.empty() && j % 2 == 0) gif.Add(screen, dac, capture::GifDelay(j / 2), error);
    if (rgb) {
      capture::ToRgb(screen, dac, rgbFrame.data());
      if (fwrite(rgbFrame.data(), 1, rgbFrame.size(), rgb) != rgbFrame.size())
        error = (rgbPath == "-" ? std::string("standard output") : rgbPath) + ": cannot write: " +
                strerror(errno);
    }
  };
  headless::Run(*program, int(start + frames), sink);

  if (error.empty() && !gifPath.empty()) gif.Finish(error);
  if (rgb && rgb != stdout) {
    if (fclose(rgb) != 0 && error.empty()) error = rgbPath + ": cannot write: " + strerror(errno);
    if (error.empty() && rename(rgbTemp.c_str(), rgbPath.c_str()) != 0)
      error = rgbPath + ": cannot write: " + strerror(errno);
    if (!error.empty()) remove(rgbTemp.c_str());
  }
  if (fflush(stdout) != 0 && error.empty()) error = std::string("standard output: ") + strerror(errno);
  if (!error.empty()) {
    fprintf(stderr, "facecap: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
