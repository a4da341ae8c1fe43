// The two ways in from start.S for the program named by MASK13_DOS_PROGRAM.
#include "depthface/depthface.h"
#include "engine/driver.h"
#include "engine/platform.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/dos/dos.h"

namespace {

const mask13::ProgramDesc& kProgram = mask13::MASK13_DOS_PROGRAM::kProgram;

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  mask13::RunProgram(kProgram);
  mask13::platform::Terminate(0);  // not reached: the run ends with its own termination
  __builtin_unreachable();
}

// DOS loaded the program into a block too small for its variables and stack,
// so certainly too small for the program block it asks for. start.S has put
// the stack in the segment prefix's command-line area, the one part of the
// block sure to be there and unused: no buffer here, a few bytes of stack.
extern "C" [[noreturn]] void DosNoRoom() {
  mask13::dos::WriteError(kProgram.name);
  mask13::dos::WriteError(": not enough conventional memory for ");
  mask13::dos::WriteError(kProgram.ownWhat);
  mask13::dos::WriteError("\r\n");
  mask13::platform::Terminate(1);
  __builtin_unreachable();
}
