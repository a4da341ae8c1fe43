#include "engine/display.h"

namespace mask13 {

uint16_t backBuffer;

void WaitRetrace() {
  while (!(platform::InPort(kInputStatus1) & kRetraceBit)) {
  }
  while (platform::InPort(kInputStatus1) & kRetraceBit) {
  }
}

void ShowFrame() {
  platform::MoveWords(platform::BindDst(kScreenSegment), platform::BindSrc(backBuffer), kFrameBytes / 4);
}

}  // namespace mask13
