// The integer rules every computation of the effect follows. Each truncation
// or shift is one function here; no other file re-derives one inline.
#pragma once
#include <stdint.h>

namespace mask13 {

// Low 16 bits of a value, read as signed: what a 16-bit register keeps.
constexpr int16_t Lo16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// 16-bit sum, difference and product of which only the low 16 bits count.
constexpr int16_t Add16(int16_t a, int16_t b) { return Lo16(int32_t(a) + b); }
constexpr int16_t Sub16(int16_t a, int16_t b) { return Lo16(int32_t(a) - b); }
constexpr int16_t Mul16(int16_t a, int16_t b) { return Lo16(int32_t(a) * b); }

// Arithmetic shift right: division by 2^n rounded toward minus infinity.
constexpr int16_t Sar16(int16_t v, int n) { return static_cast<int16_t>(v >> n); }
constexpr int32_t Sar32(int32_t v, int n) { return v >> n; }

// 32-bit sum, difference and product with wrap-around (low 32 bits).
constexpr int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
constexpr int32_t Sub32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
constexpr int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }

// Signed division with the quotient truncated toward zero (the x86 idiv rule).
// Callers pass a non-zero divisor.
constexpr int32_t DivTrunc(int32_t n, int32_t d) { return n / d; }

// (w x m) / d with the product exact in 64 bits and the quotient truncated toward zero.
constexpr int32_t MulDivTrunc(int32_t w, int32_t m, int32_t d) {
  return static_cast<int32_t>(int64_t(w) * m / d);
}

// 16-bit rotations of the noise generator.
constexpr uint16_t Rotl16(uint16_t v, unsigned n) {
  n &= 15;
  return n ? uint16_t((v << n) | (v >> (16 - n))) : v;
}
constexpr uint16_t Rotr16(uint16_t v, unsigned n) {
  n &= 15;
  return n ? uint16_t((v >> n) | (v << (16 - n))) : v;
}

}  // namespace mask13
