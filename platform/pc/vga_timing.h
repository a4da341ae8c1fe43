// Mode 13h timing on a VGA: a 25.175 MHz dot clock, 800 dots a line, 449
// lines a frame, of which two (412 and 413) are the vertical retrace pulse;
// so 70.086 frames a second. The desktop's retrace and the web page's pacing
// both keep it.
#pragma once
#include <stdint.h>

namespace mask13::pc {

inline constexpr int64_t kDotClockHz = 25'175'000;
inline constexpr int64_t kDotsPerLine = 800;
inline constexpr int64_t kDotsPerFrame = kDotsPerLine * 449;
inline constexpr int64_t kRetraceDots = kDotsPerLine * 2;

}  // namespace mask13::pc
