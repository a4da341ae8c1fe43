// framestream: every frame of one cycle of each program, raw, on standard
// output, so that two builds of the engine (for two CPUs, say) can be held
// to each other byte for byte. It needs nothing but the C++ library, so it
// links statically for any CPU a cross compiler builds for.
//
// For each program in turn (envface, litface, depthface):
//   a line "NAME FRAMES"
//   FRAMES records of 64,000 screen bytes and then the 768 DAC bytes
//   a line "status S mode M", the exit status and the video mode at the end
//   a line "out N", then the N bytes of standard output (the exit text)
//   a line "err N", then the N bytes of standard error
#include <stdio.h>

#include <string>

#include "engine/frame.h"
#include "platform/headless/headless.h"
#include "programs/programs.h"

namespace {

constexpr int kDacBytes = 768;

bool Put(const void* data, size_t size) { return fwrite(data, 1, size, stdout) == size; }

bool PutText(const char* label, const std::string& text) {
  return printf("%s %zu\n", label, text.size()) > 0 && Put(text.data(), text.size());
}

}  // namespace

int main() {
  using namespace mask13;
  bool written = true;
  for (const ProgramDesc* program : kPrograms) {
    written = written && printf("%s %d\n", program->name, kCycleFrames) > 0;
    const headless::RunResult run =
        headless::Run(*program, kCycleFrames, [&](int, const uint8_t* screen, const uint8_t* dac) {
          written = written && Put(screen, kFrameBytes) && Put(dac, kDacBytes);
          return written;
        });
    written = written && printf("status %d mode %d\n", run.status, run.finalMode) > 0 &&
              PutText("out", run.out) && PutText("err", run.err);
  }
  if (fflush(stdout) != 0 || !written) {
    fputs("framestream: standard output could not be written\n", stderr);
    return 1;
  }
  return 0;
}
