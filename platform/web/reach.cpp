// Writes each program's reach for the page: the box around every frame pixel
// whose colour changes over the 360-frame cycle (frames 0 to 360, each
// against the one before), as JSON: {"programs": ["envface", ...], "reach":
// [[x0, y0, x1, y1], ...]}, both in the programs' order (the module's program
// numbers), x1 and y1 past the last, or null where nothing changes. The build bakes it
// into effect.js, so the page runs no frame to find it.
//   mask13_web_reach OUT.json
// The output is written under a temporary name and renamed once complete.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "engine/frame.h"
#include "platform/headless/headless.h"
#include "programs/programs.h"

namespace {

constexpr int kCycle = 360;

struct Box {
  int x0 = mask13::kFrameWidth, y0 = mask13::kFrameHeight, x1 = 0, y1 = 0;
};

// A pixel's colour: its palette entry's three 6-bit components.
uint32_t Colour(const uint8_t* screen, const uint8_t* dac, int i) {
  const uint8_t* c = dac + 3 * screen[i];
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

Box Reach(const mask13::ProgramDesc& program) {
  Box box;
  static uint32_t before[mask13::kFrameBytes];
  mask13::headless::Run(program, kCycle + 1, [&](int frame, const uint8_t* screen, const uint8_t* dac) {
    for (int y = 0; y < mask13::kFrameHeight; ++y) {
      for (int x = 0; x < mask13::kFrameWidth; ++x) {
        const int i = y * mask13::kFrameWidth + x;
        const uint32_t c = Colour(screen, dac, i);
        if (frame > 0 && c != before[i]) {
          box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x + 1);
          box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
        }
        before[i] = c;
      }
    }
    return true;
  });
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mask13_web_reach OUT.json\n");
    return 2;
  }
  std::string names, boxes;
  for (int p = 0; p < mask13::kProgramCount; ++p) {
    const Box b = Reach(*mask13::kPrograms[p]);
    names += std::string(p ? ", " : "") + '"' + mask13::kPrograms[p]->name + '"';
    boxes += p ? ", " : "";
    boxes += b.x0 < b.x1 ? "[" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ", " + std::to_string(b.x1) +
                              ", " + std::to_string(b.y1) + "]"
                        : "null";
  }
  const std::string json = "{\"programs\": [" + names + "], \"reach\": [" + boxes + "]}\n";
  const std::string out = argv[1], part = out + ".part";
  FILE* f = fopen(part.c_str(), "wb");
  const bool written = f && fwrite(json.data(), 1, json.size(), f) == json.size();
  if (!f || fclose(f) != 0 || !written || rename(part.c_str(), out.c_str()) != 0) {
    remove(part.c_str());
    fprintf(stderr, "mask13_web_reach: %s: cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}
