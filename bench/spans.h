// A program brought to its frame loop on the PC with scripted devices, for measuring.
// The retrace is over as soon as it is asked about and no key ever waits.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame.h"
#include "engine/program.h"

namespace mask13::bench {

// The PC with scripted devices in its power-on state, then the program's start-up.
void Start(const ProgramDesc& desc);

// The spans each frame of the cycle writes, overdraw included, as the real
// frame draws them: for every face in drawing order, each row's run of written
// bytes, where in the back buffer it lies and what it holds. Found by drawing
// every face twice, over two different fills of its rows.
struct FrameSpans {
  struct Span {
    int32_t offset;  // in the back buffer
    int32_t length;
    int32_t at;      // its first byte in `bytes`
  };
  std::vector<Span> spans[kCycleFrames];
  std::vector<uint8_t> bytes;
  int64_t totalSpans = 0;
};
FrameSpans RecordSpans(const ProgramDesc& desc);

}  // namespace mask13::bench
