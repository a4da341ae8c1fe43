// The whole 360-frame cycle of each program with the undefined-behaviour
// sanitizer stopping at its first finding. This suite and every source of the
// programs and the host are compiled with the sanitizer on, whatever the
// build's own flags, so an overflowing product, an out-of-range shift or an
// index past an array ends the run here.
#include <gtest/gtest.h>
#include <stdint.h>

#include "depthface/depthface.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "engine/frame.h"
#include "platform/headless/headless.h"

namespace mask13::hardening {
namespace {


// Volatile, so that the compiler neither folds the sum nor drops it.
volatile int32_t largest = INT32_MAX;
volatile int32_t sum;
void PastTheLargest() { sum = largest + 1; }

// The check above means something only while the sanitizer is really compiled in.
TEST(UndefinedBehaviourDeathTest, TheSanitizerIsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(PastTheLargest(), "signed integer overflow");
}

class UndefinedBehaviour : public ::testing::TestWithParam<const ProgramDesc*> {};

TEST_P(UndefinedBehaviour, NoneInTheWholeCycle) {
  int framesSeen = 0;
  const headless::RunResult run =
      headless::Run(*GetParam(), kCycleFrames, [&](int, const uint8_t*, const uint8_t*) {
        ++framesSeen;
        return true;
      });
  EXPECT_EQ(run.frames, kCycleFrames);
  EXPECT_EQ(framesSeen, kCycleFrames);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, UndefinedBehaviour,
                         ::testing::Values(&envface::kProgram, &litface::kProgram, &depthface::kProgram),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace mask13::hardening
