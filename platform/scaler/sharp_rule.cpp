#include "platform/scaler/sharp_rule.h"

namespace mask13::scaler {

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

Rect Fit(int outW, int outH) {
  outW = outW < 1 ? 1 : outW;
  outH = outH < 1 ? 1 : outH;
  Rect r;
  if (int64_t(outW) * kAspectHeight <= int64_t(outH) * kAspectWidth) {  // narrower than 4:3: bars above and below
    r.w = outW;
    r.h = int((int64_t(outW) * kAspectHeight * 2 + kAspectWidth) / (2 * kAspectWidth));
  } else {  // wider: bars left and right
    r.h = outH;
    r.w = int((int64_t(outH) * kAspectWidth * 2 + kAspectHeight) / (2 * kAspectHeight));
  }
  r.w = Clamp(r.w, 1, outW);
  r.h = Clamp(r.h, 1, outH);
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

void MapAxis(int from, int to, int16_t* source, uint16_t* weight) {
  for (int i = 0; i < to; ++i) {
    weight[i] = 256;
    if (to < from) {
      source[i] = int16_t((int64_t(2 * i + 1) * from) / (2 * to));
      continue;
    }
    // Lengths in units of 1 / (from x to) of the output: an output pixel is
    // `from` long, a frame pixel `to`.
    const int64_t left = int64_t(i) * from, right = left + from;
    const int64_t s = left / to, edge = (s + 1) * to;
    int64_t share = 256;
    if (right > edge) share = ((edge - left) * 256 * 2 + from) / (2 * from);  // the share of s, rounded
    if (share == 0) {
      source[i] = int16_t(s + 1);
    } else {
      source[i] = int16_t(s);
      weight[i] = uint16_t(share);
    }
  }
}

}  // namespace mask13::scaler
