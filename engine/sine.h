// Sines of whole degrees, 255 standing for 1.0: sine(a) is entry a,
// cosine(a) is entry a + 90, for a from 0 to 359.
#pragma once
#include <stdint.h>

namespace mask13 {

inline constexpr int kSineEntries = 451;

extern int16_t sineTable[kSineEntries];

// Fills entries 0..450 from the stored quarter wave. Start-up, before anything reads the table.
void BuildSineTable();

}  // namespace mask13
