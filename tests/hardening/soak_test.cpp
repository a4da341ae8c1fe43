// A million frames of each program through the capture path. Frame k must
// equal frame k mod 360, palette included, for every k, and the peak memory
// of the process after the million must equal that after the first thousand
// within 1 MiB. The first cycle is kept whole and every later frame is
// compared with its stored twin; nothing else is computed per frame.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "depthface/depthface.h"
#include "engine/display.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/headless/headless.h"
#include "platform/pc/pc.h"

namespace mask13::hardening {
namespace {

constexpr int kFrames = 1000000;
constexpr int kSettledFrames = 1000;  // where the reference for the peak memory is taken
constexpr long kMemorySlackKiB = 1024;

// A "Vm...:" line of /proc/self/status, in KiB; -1 when it cannot be read.
long StatusKiB(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  const size_t length = strlen(field);
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, field, length)) kib = strtol(line + length, nullptr, 10);
  fclose(f);
  return kib;
}

class Soak : public ::testing::TestWithParam<const ProgramDesc*> {};

TEST_P(Soak, AMillionFramesRepeatTheFirstCycleInSteadyMemory) {
  std::vector<uint8_t> screens(size_t(kCycleFrames) * kFrameBytes);
  std::vector<uint8_t> dacs(size_t(kCycleFrames) * kPaletteBytes);
  long firstDrift = -1, drifted = 0, framesLikeTheFirst = 0;
  long peakSettled = -1, residentSettled = -1;

  const headless::FrameSink sink = [&](int k, const uint8_t* screen, const uint8_t* dac) {
    uint8_t* twin = &screens[size_t(k % kCycleFrames) * kFrameBytes];
    uint8_t* twinDac = &dacs[size_t(k % kCycleFrames) * kPaletteBytes];
    if (k < kCycleFrames) {
      memcpy(twin, screen, kFrameBytes);
      memcpy(twinDac, dac, kPaletteBytes);
      if (k > 0) framesLikeTheFirst += !memcmp(twin, screens.data(), kFrameBytes);
    } else if (memcmp(twin, screen, kFrameBytes) || memcmp(twinDac, dac, kPaletteBytes)) {
      if (firstDrift < 0) firstDrift = k;
      ++drifted;
    }
    if (k == kSettledFrames - 1) {
      peakSettled = StatusKiB("VmHWM:");
      residentSettled = StatusKiB("VmRSS:");
    }
    return true;
  };
  const headless::RunResult run = headless::Run(*GetParam(), kFrames, sink);
  const long peakEnd = StatusKiB("VmHWM:"), residentEnd = StatusKiB("VmRSS:");

  EXPECT_EQ(run.frames, kFrames);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(framesLikeTheFirst, 0) << "the picture moves throughout the cycle";
  EXPECT_EQ(firstDrift, -1) << drifted << " frames differ from the frame one cycle earlier";
  ASSERT_GT(peakSettled, 0) << "VmHWM readable from /proc/self/status";
  EXPECT_LE(peakEnd - peakSettled, kMemorySlackKiB) << "KiB more at the peak after the million";
  RecordProperty("frames", run.frames);
  RecordProperty("peak_kib_after_1000", int(peakSettled));
  RecordProperty("peak_kib_after_1000000", int(peakEnd));
  printf("%s: %d frames; peak %ld KiB after %d frames, %ld KiB after all; resident %ld and %ld KiB\n",
         GetParam()->name, run.frames, peakSettled, kSettledFrames, peakEnd, residentSettled,
         residentEnd);
}

INSTANTIATE_TEST_SUITE_P(Programs, Soak,
                         ::testing::Values(&envface::kProgram, &litface::kProgram, &depthface::kProgram),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace mask13::hardening
