// The VGA monitor look (--crt) written straight from its description, in
// floating point, as the tests' model of it: 400 lines h / 400 rows apart,
// the first centred on row (h - 400) / 800 rounded down; each output row
// shows its nearest line's frame row, each channel c as
// c + c (255 - c) / 255 * w(d), w the cosine wave of parabolas; across, the
// sharp look's columns, a mixed column mixing the two colours as shown.
// The scaler's unit test and the window tests of every host hold pictures
// to it, within 1 a channel.
#pragma once
#include <math.h>
#include <stdint.h>

#include <vector>

#include "engine/frame.h"
#include "platform/scaler/scaler.h"

namespace mask13::test {

class ScanLinesModel {
 public:
  // For a window (or target) of w x h; its picture at least 800 rows tall.
  ScanLinesModel(int w, int h) : picture_(scaler::Fit(w, h)), columns_(scaler::MapAxis(kFrameWidth, picture_.w)) {
    const int ph = picture_.h;
    const double rowsALine = ph / 400.0, first = floor((rowsALine - 1) / 2);
    for (int y = 0; y < ph; ++y) {
      const double u = (y - first) / rowsALine;  // lines below the first line's centre
      int k = int(ceil(u - 0.5));  // midway between two lines: the gap below the upper
      k = k < 0 ? 0 : k > 399 ? 399 : k;
      double d = u - k;
      d = d < -0.5 ? -0.5 : d > 0.5 ? 0.5 : d;
      const double a = fabs(d);
      rowSource_.push_back(k / 2);
      rowSwing_.push_back(a <= 0.25 ? 1 - 16 * a * a : 16 * (0.5 - a) * (0.5 - a) - 1);
    }
  }

  const scaler::Rect& picture() const { return picture_; }

  // Window pixel (x, y) as the look shows `rgb` (320 x 200 x 3): black
  // outside the picture.
  void Pixel(const uint8_t* rgb, int x, int y, uint8_t out[3]) const {
    const scaler::Rect& p = picture_;
    if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) {
      out[0] = out[1] = out[2] = 0;
      return;
    }
    const int px = x - p.x, py = y - p.y;
    const double w = rowSwing_[size_t(py)];
    const int s = columns_.source[size_t(px)], weight = columns_.weight[size_t(px)];
    const uint8_t* row = rgb + rowSource_[size_t(py)] * kFrameWidth * 3;
    for (int c = 0; c < 3; ++c) {
      const int a = Tone(row[s * 3 + c], w);
      out[c] = uint8_t(weight == 256 ? a : (a * weight + Tone(row[(s + 1) * 3 + c], w) * (256 - weight)) >> 8);
    }
  }

  // The whole window, w x h x 3.
  std::vector<uint8_t> Window(const uint8_t* rgb, int w, int h) const {
    std::vector<uint8_t> out(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Pixel(rgb, x, y, &out[(size_t(y) * w + x) * 3]);
    return out;
  }

 private:
  static int Tone(int c, double w) { return int(lround(c + c * (255 - c) / 255.0 * w)); }

  scaler::Rect picture_;
  scaler::AxisMap columns_;
  std::vector<int> rowSource_;
  std::vector<double> rowSwing_;
};

}  // namespace mask13::test
