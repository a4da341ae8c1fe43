// The facts of a frame that every part of mask13 shares: the mode 13h picture,
// the palette as the DAC holds it and as a monitor shows it, and the cycle of
// the angles.
#pragma once
#include <stdint.h>

namespace mask13 {

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;
inline constexpr int kFrameBytes = kFrameWidth * kFrameHeight;  // pixel (x, y) at y * 320 + x

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = 3 * kPaletteEntries;  // 6-bit red, green, blue per entry

// A 6-bit DAC component in 8 bits, its top bits repeated below, so that 0
// stays black and 63 becomes full intensity.
constexpr uint8_t Widen6(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Every program's angles come back to 0 together after 360 frames: each
// step is a whole number of degrees, and 360 of them are whole turns.
inline constexpr int kCycleFrames = 360;

}  // namespace mask13
