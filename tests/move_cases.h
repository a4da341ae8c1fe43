// The block moves that the host's form test and the DOS build's check
// (tests/dos/moves_check.cpp) both hold to the ascending word move: overlapping
// either way, onto itself, apart and across the whole block.
#pragma once
#include <stdint.h>

namespace mask13::test {

struct MoveCase {
  uint16_t dst, src, words;  // byte offsets in a 65,536-byte block, 32-bit words
};

inline constexpr MoveCase kMoveCases[] = {
    {0, 640, 15840},   // a scroll of a picture two rows up, overlapping
    {0, 4, 100},       // one word down
    {4, 0, 100},       // one word up: an ascending move repeats the first word
    {12, 0, 100},      // three words up
    {0, 0, 50},        // onto itself
    {1000, 0, 200},    // apart
    {0, 1000, 200},
    {1000, 996, 200},  // up by one word, far into the block
    {0, 0, 16384},     // the whole block onto itself
};

}  // namespace mask13::test
