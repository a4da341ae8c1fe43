#include "engine/sine.h"

namespace mask13 {

// 255 x sin(i degrees) for i = 0..90, rounded to nearest; the tie at 30 degrees (127.5) is 127.
static constexpr uint8_t kQuarterWave[91] = {
    0,   4,   9,   13,  18,  22,  27,  31,  35,  40,  44,  49,  53,  57,  62,  66,  70,  75,  79,
    83,  87,  91,  96,  100, 104, 108, 112, 116, 120, 124, 127, 131, 135, 139, 143, 146, 150, 153,
    157, 160, 164, 167, 171, 174, 177, 180, 183, 186, 190, 192, 195, 198, 201, 204, 206, 209, 211,
    214, 216, 219, 221, 223, 225, 227, 229, 231, 233, 235, 236, 238, 240, 241, 243, 244, 245, 246,
    247, 248, 249, 250, 251, 252, 253, 253, 254, 254, 254, 255, 255, 255, 255};

int16_t sineTable[kSineEntries];

void BuildSineTable() {
  for (int i = 0; i <= 90; ++i) sineTable[i] = kQuarterWave[i];
  // Exact symmetry; every target is 90 or more and only entry 90 is also a source.
  for (int k = 0; k <= 90; ++k) {
    const int16_t v = sineTable[k];
    sineTable[180 - k] = v;
    sineTable[360 + k] = v;
    sineTable[180 + k] = int16_t(-v);
    sineTable[360 - k] = int16_t(-v);
  }
}

}  // namespace mask13
