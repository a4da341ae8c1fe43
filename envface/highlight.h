// envface's environment map: the highlight texture, made once from the sine
// table and the clouds, and the texture coordinates taken from the turned normals.
#pragma once
#include <stdint.h>

namespace mask13::envface {

inline constexpr int kTextureSize = 128;                        // texel (u, v) at v * 128 + u
inline constexpr int kTextureBytes = kTextureSize * kTextureSize;

extern uint16_t textureBlock;  // segment of the 16,384-byte texture block

// A bright spot falling off along a sine curve to a dark rim, plus half the
// clouds' brightness. Start-up, after the sine table and the clouds.
void BuildHighlightTexture();
// attr1 (u) and attr2 (v) of every vertex from x and y of its turned normal.
void ComputeTextureCoords();
// A texture coordinate limited to 0..127; the test is unsigned, so values below 0 become 127.
constexpr uint16_t LimitTexel(uint16_t t) { return t >= kTextureSize ? kTextureSize - 1 : t; }

}  // namespace mask13::envface
