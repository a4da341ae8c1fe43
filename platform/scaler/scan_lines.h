// The look of the picture on a VGA monitor: in mode 13h the VGA scans each
// of the 200 frame rows twice, and a 31 kHz monitor draws those 400 lines
// with a dark gap between each. Freestanding (no C or C++ library), as
// sharp_rule.h is, so that every host can share it.
//
// Line k (0..399) shows frame row k / 2. On a picture h rows tall, the lines
// lie h / 400 output rows apart, the first centred on output row
// o = (h - 400) / 800 (rounded down: where its centre falls, to the nearest
// row at or above it), so that at a whole number of rows a line each line's
// centre is a row. Output row y lies u = (y - o) * 400 / h lines below the
// first line's centre; it shows the nearest line k (u rounded, a row midway
// between two lines being the gap below the upper; from 0 to 399) at the
// distance d = u - k from that line's centre (from -1/2 to 1/2: a row past
// the last line's gap is gap). At two rows a line, frame row j is output
// rows 4j to 4j + 3, as in the sharp look: centre, gap, centre, gap.
//
// A beam is brightest at its centre and dark between lines; a brighter beam
// is wider, so bright colours fill the gap. A channel c (0..255) of the
// frame pixel shows as c + c (255 - c) / 255 * w(d), where w, the row's
// swing, is a cosine wave of one line's length made of parabolas: 1 - 16 d^2
// within a quarter line of the centre, 16 (1/2 - |d|)^2 - 1 beyond it. So a
// row at a line's centre shows c (510 - c) / 255, one between lines c^2 /
// 255, and white stays white. Over the rows of the lines the wave averages
// to next to nothing (to nothing at two rows a line: it has odd harmonics
// only), so the picture keeps the sharp look's mean brightness.
//
// Across, each row is scaled as the sharp look scales it (sharp_rule.h):
// an output pixel that mixes two frame pixels mixes the two as shown.
#pragma once
#include <stdint.h>

namespace mask13::scaler {

inline constexpr int kScanLines = 400;
// The fewest picture rows that show the lines: two a line, the line's
// centre and the gap below it. A shorter picture is drawn sharp.
inline constexpr int kLeastScanRows = 2 * kScanLines;

// A row's swing w(d) in 1/256: from -256 (between lines) to 256 (a line's centre).
inline constexpr int kSwingOne = 256;

// n / d rounded toward minus infinity, for d > 0.
constexpr int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// Channel c (0..255) of a frame pixel as a row of swing `swing` shows it:
// c + c (255 - c) swing / (255 x 256), rounded to nearest, halves up. Never
// outside 0..255: 0 and 255 stay as they are.
constexpr uint8_t Toned(int c, int swing) {
  return uint8_t(c + FloorDiv(2 * int64_t(c) * (255 - c) * swing + 255 * kSwingOne, 2 * 255 * kSwingOne));
}

// Output row y (0..h-1) of a picture h rows tall (at least kLeastScanRows).
struct ScanRow {
  int16_t source;  // the frame row it shows
  int16_t swing;   // -256..256
};
ScanRow MapScanRow(int y, int h);

}  // namespace mask13::scaler
