#include "bench/machine.h"

#include <string.h>

#include <string>

#include "engine/display.h"
#include "engine/driver.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "platform/host/stand_in.h"

namespace mask13::bench {
namespace {

host::StandIn machine;

// The face step being counted, and the bytes its spans wrote in this frame.
TriangleStep countedStep;
int32_t frameBytes;

// A face's spans lie in the rows between its lowest and highest corner; a
// corner outside the frame widens the search to the whole frame.
void CountingStep(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  int top = a.sy, bottom = a.sy;
  for (const ScreenVertex* v : {&b, &c}) {
    if (v->sy < top) top = v->sy;
    if (v->sy > bottom) bottom = v->sy;
  }
  if (top < 0 || bottom >= kFrameHeight) {
    top = 0;
    bottom = kFrameHeight - 1;
  }
  uint8_t* const back = platform::BindDst(backBuffer);
  uint8_t* const rows = back + top * kFrameWidth;
  const int size = (bottom - top + 1) * kFrameWidth;
  // A byte written with value v differs from at least one of the two fills;
  // a byte not written equals both. Spans of one face never overlap.
  static uint8_t overZero[kFrameBytes];
  memset(rows, 0x00, size);
  countedStep(a, b, c);
  memcpy(overZero, rows, size);
  memset(rows, 0xFF, size);
  countedStep(a, b, c);
  for (int i = 0; i < size; ++i) frameBytes += overZero[i] != 0x00 || rows[i] != 0xFF;
}

}  // namespace

void Start(const ProgramDesc& desc) {
  machine.PowerOn();
  StartProgram(desc);
}

SpanBytes CountSpanBytes(const ProgramDesc& desc) {
  Start(desc);
  ProgramDesc counting = desc;
  counting.drawTriangle = CountingStep;
  countedStep = desc.drawTriangle;
  program = &counting;
  SpanBytes result = {};
  for (int f = 0; f < kCycleFrames; ++f) {
    frameBytes = 0;
    RunFrame(desc);
    result.perFrame[f] = frameBytes;
    result.total += frameBytes;
  }
  program = &desc;
  return result;
}

}  // namespace mask13::bench
