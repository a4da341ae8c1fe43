// The line of output of the DOS programs that print a result, and their way
// in from start-up when DOS gave too little memory.
#include "platform/dos/report.h"

#include "engine/platform.h"

namespace {

constexpr int kLineEnd = 3;  // "\r\n$"
char line[256];
int at;

}  // namespace

namespace mask13::dos {

void Put(const char* text) {
  while (*text && at < int(sizeof line) - kLineEnd) line[at++] = *text++;
}

void PutNumber(uint32_t n, int base) {
  char digits[33];  // 32 binary digits at the most, and the end
  int first = 32;
  digits[first] = 0;
  do {
    digits[--first] = "0123456789abcdef"[n % base];
    n /= base;
  } while (n);
  Put(digits + first);
}

void PutSigned(int32_t n) {
  if (n < 0) Put("-");
  PutNumber(n < 0 ? 0 - uint32_t(n) : uint32_t(n));
}

void Say() {
  line[at++] = '\r';
  line[at++] = '\n';
  line[at] = '$';
  platform::WriteText(line);
  at = 0;
}

}  // namespace mask13::dos

// start.S found the block DOS loaded the program into too small for its
// variables and stack: nothing can be checked or counted, and no buffer is
// safe to use. The program ends with status 1 and says nothing.
extern "C" [[noreturn]] void DosNoRoom() {
  mask13::platform::Terminate(1);
  __builtin_unreachable();
}
