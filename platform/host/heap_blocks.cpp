// Where the PC's blocks live on a host: each one exactly as large as the
// program asked, on the heap, so that the sanitizers and valgrind see every
// access past its end.
#include <stdio.h>
#include <stdlib.h>

#include <new>

#include "platform/pc/pc.h"

namespace mask13::pc {
namespace {

// Every block starts on a page of host memory. Back to back on the heap, two
// 65,536-byte blocks lie 16 bytes apart modulo a page, and the library's block
// move, which the background copy uses, runs ten times slower between such
// addresses on some processors.
constexpr std::align_val_t kBlockAlignment{4096};

}  // namespace

uint8_t* TakeBlockMemory(uint16_t /*segment*/, uint32_t bytes) {
  return new (kBlockAlignment, std::nothrow) uint8_t[bytes]();
}

void ReturnBlockMemory(uint8_t* memory, uint32_t /*bytes*/) { ::operator delete[](memory, kBlockAlignment); }

void SegmentNotGiven(uint16_t segment) {
  fprintf(stderr, "mask13: access to segment %04Xh, which no allocation gave\n", segment);
  abort();
}

}  // namespace mask13::pc
