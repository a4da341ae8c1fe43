// Start-ups that cannot be served: each memory request of each program refused
// in turn, and a machine without a VGA-capable display. Every one must end with
// one line on standard error naming what was lacking, a non-zero status, the
// display back in text mode if it ever left it, and no touch of memory that
// was not given: the host stops the run at any access to a segment no
// allocation returned, and the programs' segment variables start out holding one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "depthface/depthface.h"
#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/platform.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "litface/litface.h"
#include "platform/pc/pc.h"
#include "platform/host/scripted_devices.h"

namespace mask13::hardening {
namespace {

constexpr uint16_t kNeverGiven = 0xBEEF;  // above the top of conventional memory

// The machine logs every mode switch and memory request; a key waits from the
// first key test on, so a run that gets that far shows one frame.
struct Outcome {
  host::ScriptedDevices machine;
  std::vector<std::string> Modes() const {
    std::vector<std::string> modes;
    for (const std::string& e : machine.log)
      if (e.rfind("mode ", 0) == 0) modes.push_back(e);
    return modes;
  }
  // Requests granted after one was refused (frees excepted).
  int GrantedAfterRefusal() const {
    bool refused = false;
    int granted = 0;
    for (const std::string& e : machine.log) {
      if (e.rfind("resize", 0) != 0 && e.rfind("allocate", 0) != 0) continue;
      const bool refusal = e.find("refused") != std::string::npos;
      if (refused && !refusal) ++granted;
      refused = refused || refusal;
    }
    return granted;
  }
};

// One run from power-on, with every block variable pointing at memory never given.
void RunFromPowerOn(const ProgramDesc& program, pc::Faults faults, Outcome& o) {
  o.machine.faults = faults;
  o.machine.keyFromTest = 1;
  o.machine.logging = true;
  o.machine.PowerOn();
  backBuffer = cloudBlock = envface::textureBlock = kNeverGiven;
  RunProgram(program);
}

struct Fault {
  const ProgramDesc* program;
  int refuse;           // the memory request refused (0: the resize), or -1
  bool noVga;
  const char* lacking;  // what the line on standard error must name
};

std::string Name(const Fault& f) {
  return std::string(f.program->name) +
         (f.noVga ? " without VGA" : " with request " + std::to_string(f.refuse) + " refused");
}

const Fault kFaults[] = {
    {&envface::kProgram, 0, false, "program block"},
    {&envface::kProgram, 1, false, "highlight texture"},
    {&envface::kProgram, 2, false, "cloud image"},
    {&envface::kProgram, 3, false, "back buffer"},
    {&envface::kProgram, -1, true, "VGA"},
    {&litface::kProgram, 0, false, "program block"},
    {&litface::kProgram, 1, false, "back buffer"},
    {&litface::kProgram, 2, false, "cloud image"},
    {&litface::kProgram, -1, true, "VGA"},
    {&depthface::kProgram, 0, false, "program block"},
    {&depthface::kProgram, 1, false, "back buffer"},
    {&depthface::kProgram, 2, false, "cloud image"},
    {&depthface::kProgram, -1, true, "VGA"},
};

TEST(Faults, EachEndsWithOneLineNamingWhatWasLacking) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(Name(f));
    Outcome o;
    RunFromPowerOn(*f.program, pc::Faults{f.refuse, f.noVga}, o);
    const std::string& err = o.machine.err;
    EXPECT_TRUE(pc::Terminated());
    EXPECT_NE(pc::ExitStatus(), 0);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_NE(err.find(f.program->name), std::string::npos) << err;
    EXPECT_NE(err.find(f.lacking), std::string::npos) << err;
    EXPECT_EQ(o.machine.out, "") << "no exit text after a failed start-up";
    EXPECT_EQ(o.machine.keyTests, 0) << "no frame";
    EXPECT_EQ(o.GrantedAfterRefusal(), 0) << "no memory taken after a refusal";
    if (!o.Modes().empty()) {
      EXPECT_EQ(o.Modes().back(), "mode 3") << "display restored";
    }
    EXPECT_EQ(pc::VideoMode(), kMode03h);
  }
}

// The same runs with nothing refused: the seam counts the requests as the cases above assume.
TEST(Faults, RefusingPastTheLastRequestRunsNormally) {
  const struct {
    const ProgramDesc* program;
    int requests;
  } kPrograms[] = {{&envface::kProgram, 4}, {&litface::kProgram, 3}, {&depthface::kProgram, 3}};
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.program->name);
    Outcome o;
    RunFromPowerOn(*p.program, pc::Faults{p.requests, false}, o);
    EXPECT_EQ(pc::ExitStatus(), 0);
    EXPECT_EQ(o.machine.err, "");
    EXPECT_NE(o.machine.out, "");
    EXPECT_EQ(o.machine.keyTests, 1);
    EXPECT_EQ(o.Modes(), (std::vector<std::string>{"mode 13", "mode 3"}));
  }
}

// What makes "no touch of memory not given" checkable: the host refuses to
// bind such a segment, and a block is gone once it has been freed.
TEST(FaultsDeathTest, MemoryNotGivenStopsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Outcome o;
  o.machine.PowerOn();
  EXPECT_DEATH(platform::BindDst(kNeverGiven), "which no allocation gave");
  uint16_t segment = 0;
  ASSERT_TRUE(platform::ResizeProgramBlock(0x1000));
  ASSERT_TRUE(platform::AllocateBlock(0x10, segment));
  platform::FreeBlock(segment);
  EXPECT_DEATH(platform::BindSrc(segment), "which no allocation gave");
}

}  // namespace
}  // namespace mask13::hardening
