#include "bench/spans.h"

#include <string.h>

#include <string>

#include "engine/display.h"
#include "engine/driver.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "platform/host/scripted_devices.h"

namespace mask13::bench {
namespace {

host::ScriptedDevices machine;

// The face step being recorded, and where its spans go.
TriangleStep recordedStep;
FrameSpans* record;
int recordedFrame;

// A face's spans lie in the rows between its lowest and highest corner; a
// corner outside the frame widens the search to the whole frame.
void RecordingStep(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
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
  recordedStep(a, b, c);
  memcpy(overZero, rows, size);
  memset(rows, 0xFF, size);
  recordedStep(a, b, c);
  for (int row = 0; row <= bottom - top; ++row)
    for (int x = 0; x < kFrameWidth;) {
      const int i = row * kFrameWidth + x;
      if (overZero[i] == 0x00 && rows[i] == 0xFF) {
        ++x;
        continue;
      }
      FrameSpans::Span span = {(top + row) * kFrameWidth + x, 0, int32_t(record->bytes.size())};
      for (; x < kFrameWidth && (overZero[row * kFrameWidth + x] != 0x00 ||
                                 rows[row * kFrameWidth + x] != 0xFF); ++x, ++span.length)
        record->bytes.push_back(overZero[row * kFrameWidth + x]);
      record->spans[recordedFrame].push_back(span);
      ++record->totalSpans;
    }
}

}  // namespace

void Start(const ProgramDesc& desc) {
  machine.PowerOn();
  StartProgram(desc);
}

FrameSpans RecordSpans(const ProgramDesc& desc) {
  Start(desc);
  ProgramDesc recording = desc;
  recording.drawTriangle = RecordingStep;
  recordedStep = desc.drawTriangle;
  program = &recording;
  FrameSpans result;
  record = &result;
  for (recordedFrame = 0; recordedFrame < kCycleFrames; ++recordedFrame) RunFrame(desc);
  program = &desc;
  record = nullptr;
  return result;
}

}  // namespace mask13::bench
