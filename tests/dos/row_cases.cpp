// dosrowcases DIR: the triangles that ROWS.COM (tests/dos/rows_check.cpp)
// draws with the DOS build's two forms of each rasterizer, written to
// DIR/SHADED.TRI and DIR/TEXTURED.TRI: the committed fuzz corpus, the
// triangles at the raster limits, then every face of one cycle of each program
// as its draw loop hands the face over. A record is a tag (the set in the top
// byte: 0 the corpus, 1 the limits, 2 litface, 3 depthface, 4 envface; below
// it the case, or frame x 91 + face) and the set-up's 32-bit words: x0 y0 x1
// y1 x2 y2, then shade0 shade1 shade2 or u0 v0 u1 v1 u2 v2. Little-endian.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "engine/frame.h"
#include "engine/scene.h"
#include "platform/host/scripted_devices.h"
#include "programs/programs.h"
#include "tests/oracle/raster_case.h"
#include "tests/raster_limit_cases.h"

using namespace mask13;

namespace {

enum Set : uint32_t { kCorpus = 0, kLimits = 1, kLitface = 2, kDepthface = 3, kEnvface = 4 };

struct Writer {
  std::vector<uint8_t> bytes;
  void Word(uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
  }
  void Shaded(uint32_t tag, const fuzz::ShadedInput& in) {
    Word(tag);
    for (int i = 0; i < 3; ++i) Word(in.x[i]), Word(in.y[i]);
    for (int i = 0; i < 3; ++i) Word(in.shade[i]);
  }
  void Textured(uint32_t tag, const fuzz::TexturedInput& in) {
    Word(tag);
    for (int i = 0; i < 3; ++i) Word(in.x[i]), Word(in.y[i]);
    for (int i = 0; i < 3; ++i) Word(in.u[i]), Word(in.v[i]);
  }
};

Writer shaded, textured;
uint32_t face;  // frame x 91 + face of the cycle being recorded
Set recording;

// What DrawShadedFace and DrawTexturedFace load, kept instead of drawn.
void RecordFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  const ScreenVertex* v[3] = {&a, &b, &c};
  const uint32_t tag = uint32_t(recording) << 24 | face++;
  if (recording == kEnvface) {
    fuzz::TexturedInput in;
    for (int i = 0; i < 3; ++i)
      in.x[i] = uint16_t(v[i]->sx), in.y[i] = uint16_t(v[i]->sy), in.u[i] = v[i]->attr1,
      in.v[i] = v[i]->attr2;
    textured.Textured(tag, in);
  } else {
    fuzz::ShadedInput in;
    for (int i = 0; i < 3; ++i)
      in.x[i] = uint16_t(v[i]->sx), in.y[i] = uint16_t(v[i]->sy), in.shade[i] = v[i]->attr1;
    shaded.Shaded(tag, in);
  }
}

void RecordCycle(const char* name, Set set) {
  const ProgramDesc& desc = *FindProgram(name);
  host::ScriptedDevices machine;
  machine.PowerOn();
  StartProgram(desc);
  ProgramDesc recorder = desc;
  recorder.drawTriangle = RecordFace;
  program = &recorder;
  recording = set;
  face = 0;
  for (int frame = 0; frame < kCycleFrames; ++frame) RunFrame(desc);
  program = &desc;
}

std::vector<std::vector<uint8_t>> Corpus(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::vector<uint8_t>> inputs;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string part = path + ".part";
  FILE* f = fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (fclose(f) != 0 || !ok) {
    std::filesystem::remove(part);
    return false;
  }
  std::filesystem::rename(part, path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dosrowcases DIR\n");
    return 2;
  }
  const std::string corpus = MASK13_FUZZ_CORPUS;
  uint32_t n = 0;
  for (const auto& bytes : Corpus(corpus + "/shaded"))
    shaded.Shaded(kCorpus << 24 | n++, fuzz::DecodeShaded(bytes.data(), bytes.size()));
  n = 0;
  for (const auto& bytes : Corpus(corpus + "/textured"))
    textured.Textured(kCorpus << 24 | n++, fuzz::DecodeTextured(bytes.data(), bytes.size()));
  n = 0;
  for (const auto& in : fuzz::kShadedEdges) shaded.Shaded(kLimits << 24 | n++, in);
  n = 0;
  for (const auto& in : fuzz::kTexturedEdges) textured.Textured(kLimits << 24 | n++, in);
  RecordCycle("litface", kLitface);
  RecordCycle("depthface", kDepthface);
  RecordCycle("envface", kEnvface);
  const std::string dir = argv[1];
  for (const auto& [name, writer] : {std::pair{"/SHADED.TRI", &shaded}, std::pair{"/TEXTURED.TRI", &textured}})
    if (!WriteAll(dir + name, writer->bytes)) {
      fprintf(stderr, "dosrowcases: cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  return 0;
}
