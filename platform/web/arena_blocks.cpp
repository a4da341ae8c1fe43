// Where the PC's blocks live in the web module: conventional memory itself,
// a static arena from the program's segment up to the screen's, so that each
// block's bytes are at its segment's place, as on a PC.
#include "platform/pc/pc.h"

namespace mask13::pc {
namespace {

alignas(16) uint8_t conventional[(kMemoryTop - kProgramSegment) * 16];

}  // namespace

uint8_t* TakeBlockMemory(uint16_t segment, uint32_t bytes) {
  uint8_t* const memory = conventional + uint32_t(segment - kProgramSegment) * 16;
  __builtin_memset(memory, 0, bytes);
  return memory;
}

void ReturnBlockMemory(uint8_t*, uint32_t) {}

void SegmentNotGiven(uint16_t) { __builtin_trap(); }  // the page reports the trap

}  // namespace mask13::pc
