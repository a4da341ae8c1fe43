// A module of the PC alone, as the web module holds it, for the block-move
// test: it reaches the PC's blocks and its word move, which the page's frames
// use only between separate blocks, and which the cloud scroll uses within one.
#include "engine/platform.h"
#include "platform/pc/pc.h"

#define PROBE_EXPORT(name) extern "C" __attribute__((export_name(name)))

// The PC at power-on, the program's block shrunk to make room for blocks.
PROBE_EXPORT("reset") void Reset() {
  mask13::pc::PowerOn();
  mask13::platform::ResizeProgramBlock(0x1000);
}

// A block of that many paragraphs: its segment, or -1 when refused.
PROBE_EXPORT("allocate") int32_t Allocate(int32_t paragraphs) {
  uint16_t segment;
  return mask13::platform::AllocateBlock(uint16_t(paragraphs), segment) ? segment : -1;
}

// Where the block's bytes are in the module's memory.
PROBE_EXPORT("bytes") uint8_t* Bytes(int32_t segment) { return mask13::platform::BindDst(uint16_t(segment)); }

PROBE_EXPORT("move")
void Move(int32_t dstSegment, int32_t dstOffset, int32_t srcSegment, int32_t srcOffset, int32_t count) {
  mask13::platform::MoveWords(mask13::platform::BindDst(uint16_t(dstSegment)) + dstOffset,
                              mask13::platform::BindSrc(uint16_t(srcSegment)) + srcOffset, uint16_t(count));
}
