// A program brought to its frame loop on the stand-in machine, for measuring.
// The retrace is over as soon as it is asked about and no key ever waits.
#pragma once
#include <stdint.h>

#include "engine/frame.h"
#include "engine/program.h"

namespace mask13::bench {

// The stand-in machine in its power-on state, then the program's start-up.
void Start(const ProgramDesc& desc);

// How many bytes the spans of each frame of the cycle write, overdraw included,
// found by drawing every face twice over two different fills of its rows.
struct SpanBytes {
  int32_t perFrame[kCycleFrames];
  int64_t total;
};
SpanBytes CountSpanBytes(const ProgramDesc& desc);

}  // namespace mask13::bench
