// A program brought to its frame loop on the host machine, for measuring:
// the blocks allocated as its start-up allocates them, the start-up run, and
// the frame steps callable one pass at a time. The retrace is over as soon as
// it is asked about and no key ever waits.
#pragma once
#include <stdint.h>

#include "engine/driver.h"

namespace mask13::bench {

// The host machine with the program's blocks, video mode 13h and nothing else run.
void PrepareMachine(const ProgramDesc& desc);
// The start-up steps from the palette to the first frame ready, from the load state.
void RunStartup(const ProgramDesc& desc);
// One pass of the frame loop before its key test.
void RunFrame(const ProgramDesc& desc);

inline constexpr int kCycleFrames = 360;  // every program's angles repeat after 360 frames

// How many bytes the spans of each frame of the cycle write, overdraw included,
// found by drawing every face twice over two different fills of its rows.
struct SpanBytes {
  int32_t perFrame[kCycleFrames];
  int64_t total;
};
SpanBytes CountSpanBytes(const ProgramDesc& desc);

}  // namespace mask13::bench
