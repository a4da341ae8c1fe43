// Signed 64-bit division, the one the compiler asks of its run-time. Kept
// apart from the entry points so the host tests can run the same code.
#pragma once
#include <stdint.h>

namespace mask13::dos {

// 64 by 32 bits with the 386's divide, twice: the high half first, then the
// remainder with the low half, so no quotient overflows. 32-bit divisors only.
inline uint64_t DivideWide(uint64_t n, uint32_t d) {
  uint32_t high = uint32_t(n >> 32), low = uint32_t(n), rest = 0;
  asm("divl %[d]" : "+a"(high), "+d"(rest) : [d] "rm"(d) : "cc");
  uint32_t qHigh = high;
  asm("divl %[d]" : "+a"(low), "+d"(rest) : [d] "rm"(d) : "cc");
  return (uint64_t(qHigh) << 32) | low;
}

// Any unsigned divisor: the wide divide when it fits in 32 bits, otherwise
// shift and subtract (the quotient then has at most 32 bits).
inline uint64_t DivideUnsigned(uint64_t n, uint64_t d) {
  if (d >> 32 == 0) return DivideWide(n, uint32_t(d));
  uint64_t quotient = 0, rest = 0;
  for (int bit = 0; bit < 64; ++bit) {  // shifts by one only: no shift routine is called
    rest = (rest << 1) | (n >> 63);
    n <<= 1;
    quotient <<= 1;
    if (rest >= d) {
      rest -= d;
      quotient |= 1;
    }
  }
  return quotient;
}

// Quotient truncated toward zero, as C++ divides. The divisor is not zero.
inline int64_t DivideTruncating(int64_t n, int64_t d) {
  const uint64_t un = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  const uint64_t ud = d < 0 ? 0 - uint64_t(d) : uint64_t(d);
  const uint64_t q = DivideUnsigned(un, ud);
  return int64_t((n < 0) != (d < 0) ? 0 - q : q);
}

}  // namespace mask13::dos
