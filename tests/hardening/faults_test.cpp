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
#include "platform/host/host.h"

namespace mask13::hardening {
namespace {

constexpr uint16_t kNeverGiven = 0xBEEF;  // above the top of conventional memory

struct WatchingBackend : host::Backend {
  std::vector<uint8_t> modes;  // every mode set, in order
  int keyTests = 0;            // one per frame shown
  int grantedAfterRefusal = 0;
  bool refused = false;
  bool retrace = false;

  void SetVideoMode(uint8_t mode) override { modes.push_back(mode); }
  uint8_t ReadInputStatus() override {
    retrace = !retrace;
    return retrace ? kRetraceBit : 0;
  }
  bool KeyWaiting() override {  // a key waits from the first test on: one frame at most
    ++keyTests;
    return true;
  }
  void FlushKeyboard() override {}
  void MemoryEvent(const char* request, uint16_t, bool granted) override {
    if (std::string(request) == "free") return;
    if (refused && granted) ++grantedAfterRefusal;
    refused = refused || !granted;
  }
};

struct StringConsole : host::Console {
  std::string out, err;
  void Out(const std::string& s) override { out += s; }
  void Err(const std::string& s) override { err += s; }
};

struct Outcome {
  WatchingBackend backend;
  StringConsole console;
};

// One run from power-on, with every block variable pointing at memory never given.
void RunFromPowerOn(const ProgramDesc& program, host::Faults faults, Outcome& o) {
  host::Reset(&o.backend, &o.console, faults);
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
    RunFromPowerOn(*f.program, host::Faults{f.refuse, f.noVga}, o);
    const std::string& err = o.console.err;
    EXPECT_TRUE(host::Terminated());
    EXPECT_NE(host::ExitStatus(), 0);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_NE(err.find(f.program->name), std::string::npos) << err;
    EXPECT_NE(err.find(f.lacking), std::string::npos) << err;
    EXPECT_EQ(o.console.out, "") << "no exit text after a failed start-up";
    EXPECT_EQ(o.backend.keyTests, 0) << "no frame";
    EXPECT_EQ(o.backend.grantedAfterRefusal, 0) << "no memory taken after a refusal";
    if (!o.backend.modes.empty()) {
      EXPECT_EQ(o.backend.modes.back(), kMode03h) << "display restored";
    }
    EXPECT_EQ(host::VideoMode(), kMode03h);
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
    RunFromPowerOn(*p.program, host::Faults{p.requests, false}, o);
    EXPECT_EQ(host::ExitStatus(), 0);
    EXPECT_EQ(o.console.err, "");
    EXPECT_NE(o.console.out, "");
    EXPECT_EQ(o.backend.keyTests, 1);
    EXPECT_EQ(o.backend.modes, (std::vector<uint8_t>{kMode13h, kMode03h}));
  }
}

// What makes "no touch of memory not given" checkable: the host refuses to
// bind such a segment, and a block is gone once it has been freed.
TEST(FaultsDeathTest, MemoryNotGivenStopsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Outcome o;
  host::Reset(&o.backend, &o.console);
  EXPECT_DEATH(platform::BindDst(kNeverGiven), "which no allocation gave");
  uint16_t segment = 0;
  ASSERT_TRUE(platform::ResizeProgramBlock(0x1000));
  ASSERT_TRUE(platform::AllocateBlock(0x10, segment));
  platform::FreeBlock(segment);
  EXPECT_DEATH(platform::BindSrc(segment), "which no allocation gave");
}

}  // namespace
}  // namespace mask13::hardening
