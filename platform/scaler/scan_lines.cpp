#include "platform/scaler/scan_lines.h"

namespace mask13::scaler {

ScanRow MapScanRow(int y, int h) {
  // Distances in units of 1 / (2h) of a line: a row is 800 long, a line 2h.
  const int64_t line = 2 * int64_t(h);
  const int64_t first = (h - kScanLines) / (2 * kScanLines);  // the row at the first line's centre
  const int64_t u = (y - first) * 2 * kScanLines;
  int64_t k = FloorDiv(u + h - 1, line);  // the nearest line, halves toward the top
  k = k < 0 ? 0 : k >= kScanLines ? kScanLines - 1 : k;
  int64_t d = u - k * line;           // from the line's centre
  d = d < -h ? -h : d > h ? h : d;    // the rows past the last line's gap are gap
  const int64_t a = d < 0 ? -d : d, hh = int64_t(h) * h;
  // w(d) = n / h^2: 1 - 16 d^2 within a quarter line, 16 (1/2 - |d|)^2 - 1 beyond.
  const int64_t n = 2 * a <= h ? hh - 4 * a * a : 4 * (h - a) * (h - a) - hh;
  // Rounded to 1/256, from n + h^2 (0..2 h^2) to keep the division's operands positive.
  const int64_t swing = (2 * kSwingOne * (n + hh) + hh) / (2 * hh) - kSwingOne;
  return {int16_t(k / 2), int16_t(swing)};
}

}  // namespace mask13::scaler
