// The instructions of each step of the frame loop in a DOS program, counted in
// DOSBox: the program named by MASK13_DOS_PROGRAM starts as it always does,
// then runs one 360-frame cycle of its frame loop with every step but the
// retrace wait timed by the timer chip. DOSBox at cycles=fixed N executes N
// instructions per emulated millisecond and the chip counts 1,193,182 a second
// of emulated time, so a step's instructions are its ticks x N / 1193.182
// (bench/dos_speed.py --steps does that sum). Interrupts are off while a step is
// timed, so no interrupt handler is counted in it.
//
// Printed, one line each: "step ADDRESS TOTAL MAX" for each step of the frame
// list (its address in the link map, its ticks over the cycle and in its
// heaviest frame), "wait MAX" (the most ticks between the end of one retrace
// wait and the start of the next), "empty TOTAL MAX" (the same timing around a
// call that does nothing: the cost of the timing itself).
#include "depthface/depthface.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/dos/report.h"

namespace {

using namespace mask13;
using dos::Put;
using dos::Say;

const ProgramDesc& kProgram = MASK13_DOS_PROGRAM::kProgram;

constexpr uint16_t kTimerControl = 0x43, kTimerCounter0 = 0x40;

// Counter 0 counts down by one per tick from 65,536 (mode 2); the BIOS leaves
// it in mode 3, which counts by two.
void CountByOnes(uint8_t mode) {
  platform::OutPort(kTimerControl, mode);  // counter 0, low byte then high byte
  platform::OutPort(kTimerCounter0, 0);
  platform::OutPort(kTimerCounter0, 0);
}

uint16_t ReadCounter() {
  platform::OutPort(kTimerControl, 0x00);  // latch counter 0
  const uint8_t low = platform::InPort(kTimerCounter0);
  return uint16_t(low | platform::InPort(kTimerCounter0) << 8);
}

// Ticks of one call with interrupts off; at most 65,535 (55 ms).
uint16_t Time(Step step) {
  asm volatile("cli" ::: "memory");
  const uint16_t start = ReadCounter();
  step();
  const uint16_t end = ReadCounter();
  asm volatile("sti" ::: "memory");
  return uint16_t(start - end);
}

__attribute__((noinline)) void Nothing() { asm volatile("" ::: "memory"); }

struct Count {
  uint32_t total;
  uint16_t most;
  void Add(uint16_t ticks) {
    total += ticks;
    if (ticks > most) most = ticks;
  }
};

constexpr int kMaxSteps = 12;
Count steps[kMaxSteps], empty;
uint16_t mostBetweenWaits;

// A number with a space before it.
void PutField(uint32_t n, int base) {
  Put(" ");
  dos::PutNumber(n, base);
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  if (!StartProgram(kProgram)) platform::Terminate(1);  // reported; not reached on DOS
  CountByOnes(0x34);
  uint16_t sinceWait = 0;
  for (int f = 0; f < kCycleFrames; ++f) {
    for (int i = 0; kProgram.frame[i] && i < kMaxSteps; ++i) {
      if (kProgram.frame[i] == WaitRetrace) {
        WaitRetrace();
        if (f > 0 && sinceWait > mostBetweenWaits) mostBetweenWaits = sinceWait;
        sinceWait = 0;
        continue;
      }
      const uint16_t ticks = Time(kProgram.frame[i]);
      steps[i].Add(ticks);
      sinceWait = uint16_t(sinceWait + ticks);
    }
    empty.Add(Time(Nothing));
  }
  CountByOnes(0x36);  // mode 3 again, as the BIOS set it
  platform::SetVideoMode(kMode03h);
  for (int i = 0; kProgram.frame[i] && i < kMaxSteps; ++i) {
    Put("step");
    PutField(uint16_t(reinterpret_cast<uintptr_t>(kProgram.frame[i])), 16);
    PutField(steps[i].total, 10);
    PutField(steps[i].most, 10);
    Say();
  }
  Put("wait");
  PutField(mostBetweenWaits, 10);
  Say();
  Put("empty");
  PutField(empty.total, 10);
  PutField(empty.most, 10);
  Say();
  platform::Terminate(0);
  __builtin_unreachable();
}
