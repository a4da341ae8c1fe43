// What the DOS programs that print a result share (the tests' MOVES.COM and
// ROWS.COM, the benchmark's step counters): one line of standard output built
// up piece by piece, and the quiet end of the start-up check (report.cpp).
#pragma once
#include <stdint.h>

namespace mask13::dos {

// Text to the line being built. What does not fit in the line is dropped.
void Put(const char* text);
// n in digits of the base (2 to 16), no sign or space.
void PutNumber(uint32_t n, int base = 10);
// n in decimal, a minus sign first when below 0.
void PutSigned(int32_t n);
// The line and its line end to standard output (DOS 09h); the next starts empty.
void Say();

}  // namespace mask13::dos
