#include "engine/palette.h"

#include "engine/platform.h"

namespace mask13 {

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

}  // namespace mask13
