#include "engine/display.h"

#include "engine/forms.h"

namespace mask13 {

uint16_t backBuffer;

void SetPalette() {
  platform::OutPort(kDacWriteIndex, 1);
  // Entries 1..126: black through deep blue to violet, each colour twice.
  for (uint8_t i = 0; i <= 62; ++i)
    for (int twice = 0; twice < 2; ++twice) {
      platform::OutPort(kDacData, uint8_t(i / 2));
      platform::OutPort(kDacData, 0);
      platform::OutPort(kDacData, i);
    }
  // Entries 127..252: violet through pink to white.
  for (uint8_t i = 0; i <= 62; ++i)
    for (int twice = 0; twice < 2; ++twice) {
      platform::OutPort(kDacData, uint8_t(32 + i / 2));
      platform::OutPort(kDacData, i);
      platform::OutPort(kDacData, 63);
    }
  // Entries 253..255: white.
  for (int n = 0; n < 9; ++n) platform::OutPort(kDacData, 63);
}

void WaitRetrace() {
  while (!(platform::InPort(kInputStatus1) & kRetraceBit)) {
  }
  while (platform::InPort(kInputStatus1) & kRetraceBit) {
  }
}

void ShowFrame() {
  MoveDwords(platform::BindDst(kScreenSegment), platform::BindSrc(backBuffer), kFrameBytes / 4);
}

// Blocks start on a paragraph, so every word is aligned; the alias type lets a
// word move read and write the byte blocks.
typedef uint32_t __attribute__((may_alias)) BlockWord;

void MoveDwords(FarDst dst, FarSrc src, uint16_t count) {
#if MASK13_HOST_FORMS
  // Plain memory here. Unless the destination starts inside the source and
  // above it, the ascending move reads every word before overwriting it, which
  // is what memmove leaves too; the library's move is the fast form of it.
  const uint32_t bytes = uint32_t(count) * 4;
  if (uintptr_t(dst) <= uintptr_t(src) || uintptr_t(dst) >= uintptr_t(src) + bytes) {
    __builtin_memmove(dst, src, bytes);
    return;
  }
#endif
  BlockWord MASK13_SEG_DST* d = reinterpret_cast<BlockWord MASK13_SEG_DST*>(dst);
  const BlockWord MASK13_SEG_SRC* s = reinterpret_cast<const BlockWord MASK13_SEG_SRC*>(src);
  for (uint16_t i = 0; i < count; ++i) d[i] = s[i];
}

}  // namespace mask13
