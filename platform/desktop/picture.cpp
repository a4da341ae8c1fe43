/*
 * Prepares a 320 x 200 palette frame for a window: expands it to 32-bit colour, and works out in
 * integers where its 4:3 area goes and how far to enlarge it first.
 */
#include "platform/desktop/picture.h"

#include <algorithm>

namespace mask13::desktop {

void ToXrgb(const uint8_t* screen, const uint8_t* dac, uint32_t* out) {
  uint32_t colour[256];
  for (int i = 0; i < 256; ++i)
    colour[i] = uint32_t(Widen6(dac[3 * i]) << 16 | Widen6(dac[3 * i + 1]) << 8 | Widen6(dac[3 * i + 2]));
  for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) out[i] = colour[screen[i]];
}

Layout Fit(int outW, int outH, int maxTexture) {
  outW = std::max(outW, 1);
  outH = std::max(outH, 1);
  Rect r;
  if (int64_t(outW) * kAspectHeight <= int64_t(outH) * kAspectWidth) {  // narrower than 4:3: bars above and below
    r.w = outW;
    // Rounds to nearest: a width of 1366 gives 1024.5, so 1025.
    r.h = int((int64_t(outW) * kAspectHeight * 2 + kAspectWidth) / (2 * kAspectWidth));
  } else {  // wider: bars left and right
    r.h = outH;
    r.w = int((int64_t(outH) * kAspectWidth * 2 + kAspectHeight) / (2 * kAspectHeight));
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  // Rounded up so a block is never smaller than its output: 1440 / 320 = 4.5 gives 5.
  const int sx = (r.w + kFrameWidth - 1) / kFrameWidth;
  const int sy = (r.h + kFrameHeight - 1) / kFrameHeight;
  return {r, std::clamp(sx, 1, std::max(maxTexture / kFrameWidth, 1)),
          std::clamp(sy, 1, std::max(maxTexture / kFrameHeight, 1))};
}

int InitialScale(int usableW, int usableH) {
  // For 1920 x 1040: 1728 / 320 gives 5, 936 / 240 gives 3, so 3.
  const int k = std::min(usableW * 9 / 10 / kAspectWidth, usableH * 9 / 10 / kAspectHeight);
  return std::max(k, 1);
}

}  // namespace mask13::desktop
