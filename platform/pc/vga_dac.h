// The VGA's DAC as a program sees it through its ports: the entry to load is
// written to the index port, then its red, green and blue to the data port.
// Each component keeps its low six bits; after blue the index moves to the
// next entry, and after entry 255 back to 0. The PC holds one.
#pragma once
#include <stdint.h>

#include "engine/frame.h"
#include "engine/platform.h"

namespace mask13 {

struct VgaDac {
  uint8_t rgb[kPaletteBytes];  // 6-bit red, green, blue per entry
  uint8_t index;
  uint8_t component;

  // Every entry black, as the mode switch leaves them; the index stays where it was.
  void Clear() {
    for (uint8_t& c : rgb) c = 0;
  }
  // A write to the index port or the data port; other ports are not the DAC's.
  void Out(uint16_t port, uint8_t value) {
    if (port == kDacWriteIndex) {
      index = value;
      component = 0;
    } else if (port == kDacData) {
      rgb[index * 3 + component] = value & 0x3F;
      if (++component == 3) {
        component = 0;
        index = uint8_t(index + 1);
      }
    }
  }
};

}  // namespace mask13
