// The PC: the services of engine/platform.h on the state of one machine.
#include "platform/pc/pc.h"

#include "engine/driver.h"
#include "engine/frame.h"
#include "engine/platform.h"
#include "platform/pc/vga_dac.h"

namespace mask13::pc {
namespace {

constexpr uint32_t kControlBlock = 1;  // paragraphs of DOS bookkeeping before each block

struct Block {
  uint16_t segment;
  uint16_t paragraphs;
  uint8_t* bytes;  // exactly paragraphs x 16 of them
};

// Zero at power-on, so that it takes no room in the web module's data.
struct Pc {
  Devices* devices;
  int memoryRequests;
  uint16_t programParagraphs;
  Block blocks[kMaxBlocks];  // in ascending segment order
  int blockCount;
  VgaDac dac;
  uint8_t mode;
  bool retrace;     // the bit the alternating retrace last returned
  bool keystroke;   // the keyboard buffer holds a keystroke
  bool terminated;
  uint8_t exitStatus;
  int textLength;
  char text[kTextBytes];
  char line[kLineBytes];
};

Pc state;
Faults refusals;  // the test seam
// On a page of its own, like the host's blocks (see heap_blocks.cpp).
alignas(4096) uint8_t screen[kFrameBytes];

static_assert(kExitTextBytes - 1 <= kTextBytes, "the exit text is kept whole");

uint32_t End(uint16_t segment, uint16_t paragraphs) { return uint32_t(segment) + paragraphs; }

bool Refused() { return state.memoryRequests++ == refusals.refuseMemoryRequest; }

uint8_t* Resolve(uint16_t segment) {
  if (segment == kScreenSegment) return screen;
  for (int i = 0; i < state.blockCount; ++i)
    if (state.blocks[i].segment == segment) return state.blocks[i].bytes;
  SegmentNotGiven(segment);
}

void ReturnAll() {
  for (int i = 0; i < state.blockCount; ++i)
    ReturnBlockMemory(state.blocks[i].bytes, uint32_t(state.blocks[i].paragraphs) * 16);
  state.blockCount = 0;
}

bool Resize(uint16_t paragraphs) {
  if (Refused()) return false;
  const uint32_t limit = state.blockCount == 0 ? kMemoryTop : state.blocks[0].segment - kControlBlock;
  if (End(kProgramSegment, paragraphs) > limit) return false;
  state.programParagraphs = paragraphs;
  return true;
}

bool Allocate(uint16_t paragraphs, uint16_t& segment) {
  if (Refused() || state.blockCount == kMaxBlocks) return false;
  // First fit, as DOS does by default: the lowest gap that holds the block and its control block.
  uint32_t start = End(kProgramSegment, state.programParagraphs) + kControlBlock;
  int at = 0;
  for (; at < state.blockCount; ++at) {
    if (start + paragraphs + kControlBlock <= state.blocks[at].segment) break;
    start = End(state.blocks[at].segment, state.blocks[at].paragraphs) + kControlBlock;
  }
  if (start + paragraphs > kMemoryTop) return false;
  uint8_t* const bytes = TakeBlockMemory(uint16_t(start), uint32_t(paragraphs) * 16);
  if (!bytes) return false;
  for (int i = state.blockCount; i > at; --i) state.blocks[i] = state.blocks[i - 1];
  state.blocks[at] = {uint16_t(start), paragraphs, bytes};
  ++state.blockCount;
  segment = uint16_t(start);
  return true;
}

}  // namespace

Devices& PlainDevices() {
  struct Plain final : Devices {};
  static Plain plain;
  return plain;
}

uint8_t AlternatingRetrace() {
  state.retrace = !state.retrace;
  return state.retrace ? kRetraceBit : 0;
}

void StoreKeystroke() { state.keystroke = true; }
bool KeystrokeWaiting() { return state.keystroke; }

void PowerOn(Devices& devices, Faults faults) {
  ReturnAll();
  __builtin_memset(&state, 0, sizeof state);
  __builtin_memset(screen, 0, sizeof screen);
  state.devices = &devices;
  refusals = faults;
  state.programParagraphs = kMemoryTop - kProgramSegment;
  state.mode = kMode03h;
}

const uint8_t* Screen() { return screen; }
const uint8_t* Dac() { return state.dac.rgb; }
uint8_t VideoMode() { return state.mode; }
const char* Text() { return state.text; }
int TextLength() { return state.textLength; }
const char* ErrorLine() { return state.line; }
bool Terminated() { return state.terminated; }
uint8_t ExitStatus() { return state.exitStatus; }
uint16_t ConventionalParagraphs() { return kMemoryTop - kProgramSegment; }
int LiveBlocks() { return state.blockCount; }

}  // namespace mask13::pc

namespace mask13::platform {

using pc::state;

bool ResizeProgramBlock(uint16_t paragraphs) {
  const bool granted = pc::Resize(paragraphs);
  state.devices->MemoryEvent("resize", paragraphs, granted);
  return granted;
}

bool AllocateBlock(uint16_t paragraphs, uint16_t& segment) {
  const bool granted = pc::Allocate(paragraphs, segment);
  state.devices->MemoryEvent("allocate", paragraphs, granted);
  return granted;
}

void FreeBlock(uint16_t segment) {
  for (int i = 0; i < state.blockCount; ++i) {
    if (state.blocks[i].segment != segment) continue;
    pc::ReturnBlockMemory(state.blocks[i].bytes, uint32_t(state.blocks[i].paragraphs) * 16);
    for (--state.blockCount; i < state.blockCount; ++i) state.blocks[i] = state.blocks[i + 1];
    state.devices->MemoryEvent("free", segment, true);
    return;
  }
  pc::SegmentNotGiven(segment);
}

bool HasVga() { return !pc::refusals.noVga && state.devices->HasVga(); }

void SetVideoMode(uint8_t mode) {
  state.mode = mode;
  if (mode == kMode13h) {  // the mode switch clears the picture and leaves entry 0 black
    __builtin_memset(pc::screen, 0, sizeof pc::screen);
    state.dac.Clear();
  }
  state.devices->SetVideoMode(mode);
}

void OutPort(uint16_t port, uint8_t value) { state.dac.Out(port, value); }

uint8_t InPort(uint16_t port) {
  if (port == kInputStatus1) return state.devices->ReadInputStatus();
  return 0xFF;
}

bool KeyWaiting() { return state.devices->KeyWaiting(); }

void FlushKeyboard() {
  state.keystroke = false;
  state.devices->FlushKeyboard();
}

void WriteText(const char* text) {
  int length = 0;
  while (text[length] != '$' && text[length] != 0) ++length;
  for (int i = 0; i < length && state.textLength < pc::kTextBytes; ++i) state.text[state.textLength++] = text[i];
  state.devices->Out(text, length);
}

void ReportFailure(const char* line) {
  int i = 0;
  for (; line[i] && i < pc::kLineBytes - 1; ++i) state.line[i] = line[i];
  state.line[i] = 0;
  state.devices->Err(line);
}

void Terminate(uint8_t status) {
  state.terminated = true;
  state.exitStatus = status;
  pc::ReturnAll();  // DOS reclaims every block of a program when it ends
}

void MoveWords(FarDst dst, FarSrc src, uint16_t count) {
  const uint32_t bytes = uint32_t(count) * 4;
  // Unless the destination starts inside the source and above it, an ascending
  // word move leaves what memmove leaves, and the block move is the fast one.
  if (dst <= src || dst >= src + bytes) {
    __builtin_memmove(dst, src, bytes);
    return;
  }
  for (uint32_t i = 0; i < bytes; i += 4) __builtin_memcpy(dst + i, src + i, 4);
}

FarDst BindDst(uint16_t segment) { return pc::Resolve(segment); }
FarSrc BindSrc(uint16_t segment) { return pc::Resolve(segment); }

}  // namespace mask13::platform
