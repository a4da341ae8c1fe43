// The few routines the compiler calls on its own: block copies and fills of
// the program's variables, and the 64-bit division of the normal scaling.
// Nothing else of a C or C++ run-time exists in the DOS programs.
#include "platform/dos/runtime.h"

#include <stddef.h>

extern "C" {

// Both run on the program's own segment (DS = ES); every offset fits in 16 bits.
void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

void* memset(void* dst, int value, size_t n) {
  void* d = dst;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dst;
}

int64_t __divdi3(int64_t n, int64_t d) { return mask13::dos::DivideTruncating(n, d); }

}  // extern "C"
