// The web page's PC: the services of engine/platform.h on static memory.
#include "platform/web/machine.h"

#include "engine/frame.h"
#include "engine/platform.h"
#include "platform/vga_dac.h"

namespace mask13::web {
namespace {

// Conventional memory: three blocks of 64 KB, numbered as paragraphs from
// segment 1000h up, far below the screen's A000h. Only the numbering is a
// PC's; the bytes are the arena's.
constexpr uint16_t kArenaSegment = 0x1000;
constexpr uint32_t kArenaParagraphs = 3 * 0x1000;
constexpr int kMaxBlocks = 4;

struct Block {
  uint16_t segment;
  uint16_t paragraphs;
};

struct Machine {
  Block blocks[kMaxBlocks];
  int blockCount;
  uint32_t nextParagraph;  // first paragraph of the arena above every block
  VgaDac dac;
  uint8_t mode;
  bool retrace;
  bool keystroke;
  bool terminated;
  uint8_t exitStatus;
  int textLength;
  char text[kTextBytes];
  char line[kLineBytes];
};

Machine machine;
alignas(16) uint8_t arena[kArenaParagraphs * 16];
alignas(16) uint8_t screen[kFrameBytes];

uint8_t* Resolve(uint16_t segment) {
  if (segment == kScreenSegment) return screen;
  for (int i = 0; i < machine.blockCount; ++i)
    if (machine.blocks[i].segment == segment) return arena + uint32_t(segment - kArenaSegment) * 16;
  __builtin_trap();  // a segment that no allocation gave: the page reports the trap
}

}  // namespace

void Reset() {
  __builtin_memset(&machine, 0, sizeof machine);
  __builtin_memset(screen, 0, sizeof screen);
  machine.mode = kMode03h;
}

void PressKey() { machine.keystroke = true; }

const uint8_t* Screen() { return screen; }
const uint8_t* Dac() { return machine.dac.rgb; }
uint8_t VideoMode() { return machine.mode; }
const char* Text() { return machine.text; }
int TextLength() { return machine.textLength; }
const char* Line() { return machine.line; }
bool Terminated() { return machine.terminated; }
uint8_t ExitStatus() { return machine.exitStatus; }

}  // namespace mask13::web

namespace mask13::platform {

using web::machine;

bool ResizeProgramBlock(uint16_t) { return true; }  // the program's own block is the module's memory

bool AllocateBlock(uint16_t paragraphs, uint16_t& segment) {
  if (machine.blockCount == web::kMaxBlocks ||
      machine.nextParagraph + paragraphs > web::kArenaParagraphs)
    return false;
  segment = uint16_t(web::kArenaSegment + machine.nextParagraph);
  machine.blocks[machine.blockCount++] = {segment, paragraphs};
  machine.nextParagraph += paragraphs;
  return true;
}

void FreeBlock(uint16_t segment) {
  for (int i = 0; i < machine.blockCount; ++i) {
    const web::Block block = machine.blocks[i];
    if (block.segment != segment) continue;
    machine.blocks[i] = machine.blocks[--machine.blockCount];
    // The arena above the highest block is free again; a gap below it stays unused.
    if (uint32_t(segment - web::kArenaSegment) + block.paragraphs == machine.nextParagraph)
      machine.nextParagraph -= block.paragraphs;
    return;
  }
  __builtin_trap();
}

bool HasVga() { return true; }

void SetVideoMode(uint8_t mode) {
  machine.mode = mode;
  if (mode == kMode13h) {  // the mode switch clears the picture and leaves entry 0 black
    __builtin_memset(web::screen, 0, sizeof web::screen);
    machine.dac.Clear();
  }
}

void OutPort(uint16_t port, uint8_t value) { machine.dac.Out(port, value); }

// Input status 1: the retrace bit alternates, so each wait for the end of a
// retrace takes two reads and returns at once. The page keeps the time.
uint8_t InPort(uint16_t port) {
  if (port != kInputStatus1) return 0xFF;
  machine.retrace = !machine.retrace;
  return machine.retrace ? kRetraceBit : 0;
}

bool KeyWaiting() { return machine.keystroke; }
void FlushKeyboard() { machine.keystroke = false; }

void WriteText(const char* text) {
  for (; *text != '$' && machine.textLength < web::kTextBytes; ++text)
    machine.text[machine.textLength++] = *text;
}

void ReportFailure(const char* line) {
  int i = 0;
  for (; line[i] && i < web::kLineBytes - 1; ++i) machine.line[i] = line[i];
  machine.line[i] = 0;
}

void Terminate(uint8_t status) {
  machine.terminated = true;
  machine.exitStatus = status;
  machine.blockCount = 0;  // DOS reclaims every block of a program when it ends
  machine.nextParagraph = 0;
}

void MoveWords(FarDst dst, FarSrc src, uint16_t count) {
  const uint32_t bytes = uint32_t(count) * 4;
  const uintptr_t d = uintptr_t(dst), s = uintptr_t(src);
  // Unless the destination starts inside the source and above it, an ascending
  // word move leaves what memmove leaves, and memory.copy is the fast one.
  if (d <= s || d >= s + bytes) {
    __builtin_memmove(dst, src, bytes);
    return;
  }
  for (uint32_t i = 0; i < bytes; i += 4) __builtin_memcpy(dst + i, src + i, 4);
}

FarDst BindDst(uint16_t segment) { return web::Resolve(segment); }
FarSrc BindSrc(uint16_t segment) { return web::Resolve(segment); }

}  // namespace mask13::platform
