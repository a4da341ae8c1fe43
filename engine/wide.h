// Span bytes written 8 or 16 at a time: the bytes of a span computed for a
// whole chunk, and only the first count of them stored, the rest of the chunk
// written back as it was read. Builds with MASK13_WIDE_FORMS only.
#pragma once
#include <stdint.h>

#include "engine/forms.h"

#if MASK13_WIDE_FORMS
namespace mask13::wide {

typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef int8_t S8x16 __attribute__((vector_size(16)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));

inline constexpr S8x16 kLaneByte = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

inline U8x16 Load16(const uint8_t* p) {
  U8x16 v;
  __builtin_memcpy(&v, p, 16);
  return v;
}
inline void Store16(uint8_t* p, U8x16 v) { __builtin_memcpy(p, &v, 16); }

// Sixteen values a + k x step, k = 0..15, held so that the bytes of lane i
// are values 4i, 4i+1, 4i+2, 4i+3: group j = 0..3 is the values 4i + j.
struct Runs16 {
  I32x4 first;  // the values 4i
  int32_t step;
};
inline Runs16 StartRuns16(int32_t a, int32_t step) {
  return {I32x4{a, a + 4 * step, a + 8 * step, a + 12 * step}, step};
}
inline void NextRuns16(Runs16& r) { r.first += r.step * 16; }
// Byte 4i + j is bits shift..shift+7 of value 4i + j: the low byte of value >> shift.
template <int shift>
inline U8x16 Bytes16(const Runs16& r) {
  const I32x4 a = r.first, b = a + r.step, c = b + r.step, d = c + r.step;
  const I32x4 w = ((a >> shift) & 0xFF) | (((b >> shift) & 0xFF) << 8) |
                  (((c >> shift) & 0xFF) << 16) | ((d >> shift) << 24);
  return U8x16(w);
}

// Stores the first count (1..16) bytes of v at p; p[count..15] keep their bytes.
inline void StoreFirst16(uint8_t* p, U8x16 v, int32_t count) {
  const U8x16 mask = U8x16(kLaneByte < S8x16{} + int8_t(count));
  Store16(p, (v & mask) | (Load16(p) & ~mask));
}

inline void Store8(uint8_t* p, uint64_t w) { __builtin_memcpy(p, &w, 8); }

// Stores the first count (1..8) bytes of w, lowest byte first, at p.
inline void StoreFirst8(uint8_t* p, uint64_t w, int32_t count) {
  const uint64_t mask = ~uint64_t(0) >> (64 - 8 * count);
  uint64_t old;
  __builtin_memcpy(&old, p, 8);
  old = (w & mask) | (old & ~mask);
  __builtin_memcpy(p, &old, 8);
}

}  // namespace mask13::wide
#endif
