// The machine the rasterizer checks run on: a back buffer and a texture, each
// of exactly its own size and each between guard bands. The guards hold a
// known pattern, and under the address sanitizer they are poisoned as well,
// so a stray write is seen in the pattern and a stray read or write is
// stopped the moment it happens.
#pragma once
#include <stdint.h>

#include <string>

namespace mask13::fuzz {

inline constexpr uint16_t kBackSegment = 0x2000;     // what backBuffer holds here
inline constexpr uint16_t kTextureSegment = 0x3000;  // what envface::textureBlock holds here
inline constexpr int kGuardBytes = 65536;            // before, between and after the two blocks

// Points backBuffer and envface::textureBlock at the guarded blocks, fills the
// back buffer and the texture with their fixtures and the guards with their pattern.
void PrepareMachine();

uint8_t* BackBytes();             // the 64,000 bytes of the back buffer
const uint8_t* TextureBytes();    // the 16,384 texels

// The fixtures PrepareMachine writes: uneven, so that a byte in the wrong place shows.
uint8_t BackgroundByte(int offset);
uint8_t TextureByte(int u, int v);  // neighbours in u differ by 5, in v by 67

// Empty when every guard byte still holds its pattern and the texture its
// fixture; otherwise names the first byte that changed.
std::string Intrusions();

}  // namespace mask13::fuzz
