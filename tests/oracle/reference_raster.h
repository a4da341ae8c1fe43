// The two rasterizers' rules written out plainly, for checking the real ones:
// whole vertices sorted by y, every edge value computed afresh from its start
// and its row count, every span pixel from its start and its index, all in
// 64 bits. Outside the frame a pixel is counted instead of written, which is
// also what the real rasterizers promise for triangles beyond the raster limits.
#pragma once
#include <stdint.h>

namespace mask13::fuzz {

// The inputs as the draw loop hands them over, before the rasterizer holds
// them to 16 bits zero-extended (and, for texture coordinates, to 0..127).
struct ShadedInput {
  int32_t x[3], y[3], shade[3];
};
struct TexturedInput {
  int32_t x[3], y[3], u[3], v[3];
};

// Whether every input already is a 16-bit value zero-extended, every vertex lies
// in 1 <= x <= 318, 0 <= y <= 200 and every texture coordinate in 0..127: the
// inputs for which the rules themselves promise that all bytes land in the frame.
bool WithinLimits(const ShadedInput& in);
bool WithinLimits(const TexturedInput& in);

struct Rendering {
  int64_t pixelsOutsideFrame = 0;    // pixels the rules place left or right of a row of the frame
  int64_t texelsOutsideTexture = 0;  // texel reads outside the 128 x 128 texture
};

// Draws the triangle into a 64,000-byte frame, pixel (x, y) at y * 320 + x.
Rendering DrawShadedReference(const ShadedInput& in, uint8_t* frame);
// texture: 16,384 texels, (u, v) at v * 128 + u.
Rendering DrawTexturedReference(const TexturedInput& in, const uint8_t* texture, uint8_t* frame);

}  // namespace mask13::fuzz
