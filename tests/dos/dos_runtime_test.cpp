// The DOS programs divide 64-bit values with their own routine (the compiler
// calls __divdi3, and no run-time library exists there). Same code, run on
// the host against the host's division.
#include <gtest/gtest.h>
#include <stdint.h>

#include "platform/dos/runtime.h"

namespace {

using mask13::dos::DivideTruncating;

struct Case {
  int64_t n, d;
};

// Signs in every combination, quotients that need more than 32 bits (the
// second divide of the wide path), divisors beyond 32 bits (the shift path),
// and remainders next to the divisor.
constexpr Case kCases[] = {
    {0, 1},
    {7, 2},
    {-7, 2},
    {7, -2},
    {-7, -2},
    {1, 3},
    {-1, 3},
    {INT64_MAX, 1},
    {INT64_MIN, 1},
    {INT64_MAX, -1},
    {INT64_MIN, 2},
    {INT64_MIN, INT64_MAX},
    {INT64_MAX, INT64_MIN},
    {0x123456789ABCDEF0, 3},
    {-0x123456789ABCDEF0, 0xFFFFFFFF},
    {0x7FFFFFFFFFFFFFFF, 0x100000000},
    {0x7FFFFFFFFFFFFFFF, -0x100000001},
    {0x100000000, 0x100000001},
    {0x1FFFFFFFE, 0xFFFFFFFF},
    {0x1FFFFFFFF, 0xFFFFFFFF},
    {-0x1FFFFFFFF, 0xFFFFFFFF},
    {0x7FFFFFFF00000000, 0x7FFFFFFF},
    {0x7FFFFFFF00000000, 0x80000000},
    {-0x7FFFFFFF00000000, -0x80000000},
    {int64_t(-0x7FFFFFFF) * 128, 91},   // a normal scaled to its length
    {int64_t(0x40000000) * 64, 0x7FFF},
};

TEST(DosRuntimeTest, DivisionTruncatesLikeTheHost) {
  for (const Case& c : kCases)
    EXPECT_EQ(DivideTruncating(c.n, c.d), c.n / c.d) << c.n << " / " << c.d;
}

TEST(DosRuntimeTest, DivisionAgreesOverAWideSpread) {
  // Operands of every width from 1 to 64 bits, both signs, from a fixed sequence.
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    const int64_t n = int64_t(next() >> (next() % 64));
    int64_t d = int64_t(next() >> (next() % 64));
    if (d == 0 || (n == INT64_MIN && d == -1)) continue;
    ASSERT_EQ(DivideTruncating(n, d), n / d) << n << " / " << d;
  }
}

}  // namespace
