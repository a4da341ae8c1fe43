// The machine itself: DOS through int 21h, the BIOS through int 10h and
// int 16h, the VGA through its ports, the blocks through FS and GS.
//
// The code runs in real mode with 32-bit registers, so DOS and the BIOS see
// only the low halves. Every register a service may touch is listed as
// changed, upper halves included: some BIOS code uses 32-bit instructions
// and saves nothing of them.
#include "engine/platform.h"
#include "platform/dos/dos.h"

namespace {

// The low 16 bits of a near pointer: its offset in the program's segment.
uint16_t Offset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

namespace mask13::platform {

bool ResizeProgramBlock(uint16_t paragraphs) {
  // The program's own block starts at its segment prefix, which is CS in a .COM program.
  uint32_t eax = 0x4A00, ebx = paragraphs;
  bool refused;
  asm volatile("pushw %%es\n\t"
               "movw %%cs, %%dx\n\t"
               "movw %%dx, %%es\n\t"
               "int $0x21\n\t"
               "popw %%es"
               : "+a"(eax), "+b"(ebx), "=@ccc"(refused)
               :
               : "ecx", "edx", "esi", "edi", "memory");
  return !refused;
}

bool AllocateBlock(uint16_t paragraphs, uint16_t& segment) {
  uint32_t eax = 0x4800, ebx = paragraphs;
  bool refused;
  asm volatile("int $0x21"
               : "+a"(eax), "+b"(ebx), "=@ccc"(refused)
               :
               : "ecx", "edx", "esi", "edi", "memory");
  if (refused) return false;
  segment = uint16_t(eax);
  return true;
}

void FreeBlock(uint16_t segment) {
  uint32_t eax = 0x4900, edx = segment;
  asm volatile("pushw %%es\n\t"
               "movw %%dx, %%es\n\t"
               "int $0x21\n\t"
               "popw %%es"
               : "+a"(eax), "+d"(edx)
               :
               : "ebx", "ecx", "esi", "edi", "memory", "cc");
}

bool HasVga() {
  // Function 1Ah answers only on a VGA-class BIOS: AL = 1Ah, then BL is the
  // active display, 07h (monochrome) or 08h (colour) for a VGA.
  uint32_t eax = 0x1A00, ebx = 0;
  asm volatile("int $0x10"
               : "+a"(eax), "+b"(ebx)
               :
               : "ecx", "edx", "esi", "edi", "memory", "cc");
  const uint8_t display = uint8_t(ebx);
  return uint8_t(eax) == 0x1A && (display == 0x07 || display == 0x08);
}

void SetVideoMode(uint8_t mode) {
  uint32_t eax = mode;  // AH = 00h
  asm volatile("int $0x10"
               : "+a"(eax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

bool KeyWaiting() {
  // Function 01h clears ZF when a keystroke waits and leaves it in the buffer.
  uint32_t eax = 0x0100;
  bool empty;
  asm volatile("int $0x16"
               : "+a"(eax), "=@ccz"(empty)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "memory");
  return !empty;
}

void FlushKeyboard() {
  uint32_t eax = 0x0C00;  // AL = 0: flush only, read nothing
  asm volatile("int $0x21"
               : "+a"(eax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

void WriteText(const char* dollarTerminated) {
  uint32_t eax = 0x0900, edx = Offset(dollarTerminated);
  asm volatile("int $0x21"
               : "+a"(eax), "+d"(edx)
               :
               : "ebx", "ecx", "esi", "edi", "memory", "cc");
}

}  // namespace mask13::platform

namespace mask13::dos {

void WriteError(const char* text) {
  // Standard error stays on the console when standard output is redirected.
  uint16_t length = 0;
  while (text[length]) ++length;
  uint32_t eax = 0x4000, ebx = 2, ecx = length, edx = Offset(text);
  asm volatile("int $0x21"
               : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx)
               :
               : "esi", "edi", "memory", "cc");
}

}  // namespace mask13::dos

namespace mask13::platform {

void ReportFailure(const char* line) {
  dos::WriteError(line);
  dos::WriteError("\r\n");
}

void Terminate(uint8_t status) {
  uint32_t eax = 0x4C00 | status;
  asm volatile("int $0x21" : : "a"(eax) : "memory");
  __builtin_unreachable();
}

void MoveWords(FarDst dst, FarSrc src, uint16_t count) {
  // One string move: DS:SI to ES:DI a word at a time, upward, each word read
  // before it is written.
  uint32_t di = uint16_t(reinterpret_cast<uintptr_t>(dst));
  uint32_t si = uint16_t(reinterpret_cast<uintptr_t>(src));
  uint32_t cx = count;
  asm volatile(MASK13_DOS_BETWEEN_BLOCKS("rep movsl")
               : "+D"(di), "+S"(si), "+c"(cx)
               :
               : "memory", "cc");
}

FarDst BindDst(uint16_t segment) {
  asm volatile("movw %0, %%fs" : : "rm"(segment) : "memory");
  return reinterpret_cast<FarDst>(0);
}

FarSrc BindSrc(uint16_t segment) {
  asm volatile("movw %0, %%gs" : : "rm"(segment) : "memory");
  return reinterpret_cast<FarSrc>(0);
}

}  // namespace mask13::platform
