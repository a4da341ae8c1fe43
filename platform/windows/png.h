// The frame on screen as the indexed PNG that facecap and the desktop write
// (the 64,000 palette indices, the DAC widened to 8 bits, a pHYs chunk of
// the 5:6 pixel shape), made here over zlib alone: Debian has zlib built for
// mingw-w64, but not libpng. Plain C++, so the tests read its files with
// libpng on the build machine.
#pragma once
#include <stdint.h>

#include <vector>

namespace mask13::windows {

// frame: kFrameBytes palette indices; dac6: kPaletteBytes 6-bit DAC values.
// False when zlib has no memory for the compression.
bool EncodeFramePng(const uint8_t* frame, const uint8_t* dac6, std::vector<uint8_t>& png);

}  // namespace mask13::windows
