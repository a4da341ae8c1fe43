// The host's stand-in for DOS memory, the VGA DAC and screen, and the console.
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/platform.h"
#include "platform/vga_dac.h"

namespace mask13::host {
namespace {

// Conventional memory as DOS keeps it: the program's block right above DOS,
// then further blocks, each behind one paragraph of DOS bookkeeping (its
// memory control block), up to the video memory at A000h.
constexpr uint16_t kProgramSegment = 0x0801;
constexpr uint16_t kMemoryTop = 0xA000;
constexpr uint32_t kControlBlock = 1;

// Every block starts on a page of host memory. Back to back on the heap, two
// 65,536-byte blocks lie 16 bytes apart modulo a page, and the library's block
// move, which the background copy uses, runs ten times slower between such
// addresses on some processors.
constexpr std::align_val_t kBlockAlignment{4096};
struct PageDelete {
  void operator()(uint8_t* p) const { ::operator delete[](p, kBlockAlignment); }
};

struct Block {
  uint16_t segment;
  uint16_t paragraphs;
  std::unique_ptr<uint8_t[], PageDelete> bytes;  // exactly paragraphs x 16 bytes, so tools see every overrun
};

struct Machine {
  Backend* backend = nullptr;
  Console* console = nullptr;
  Faults faults;
  int memoryRequests = 0;
  uint16_t programParagraphs = kMemoryTop - kProgramSegment;
  std::vector<Block> blocks;  // in ascending segment order
  alignas(4096) uint8_t screen[kFrameBytes] = {};  // on a page too, like the blocks
  VgaDac dac = {};
  uint8_t mode = kMode03h;
  bool terminated = false;
  uint8_t exitStatus = 0;
};

Machine& M() {
  static Machine machine;
  return machine;
}

bool Refused() { return M().memoryRequests++ == M().faults.refuseMemoryRequest; }

uint32_t End(uint16_t segment, uint16_t paragraphs) { return uint32_t(segment) + paragraphs; }

[[noreturn]] void NotGiven(uint16_t segment) {
  fprintf(stderr, "mask13: access to segment %04Xh, which no allocation gave\n", segment);
  abort();
}

uint8_t* Resolve(uint16_t segment) {
  if (segment == kScreenSegment) return M().screen;
  for (Block& block : M().blocks)
    if (block.segment == segment) return block.bytes.get();
  NotGiven(segment);
}

}  // namespace

void Reset(Backend* backend, Console* console, Faults faults) {
  Machine& m = M();
  m.blocks.clear();
  m.backend = backend;
  m.console = console;
  m.faults = faults;
  m.memoryRequests = 0;
  m.programParagraphs = kMemoryTop - kProgramSegment;
  memset(m.screen, 0, sizeof m.screen);
  m.dac = {};
  m.mode = kMode03h;
  m.terminated = false;
  m.exitStatus = 0;
}

const uint8_t* Screen() { return M().screen; }
const uint8_t* Dac() { return M().dac.rgb; }
uint8_t VideoMode() { return M().mode; }
bool Terminated() { return M().terminated; }
uint8_t ExitStatus() { return M().exitStatus; }
uint16_t ConventionalParagraphs() { return kMemoryTop - kProgramSegment; }
int LiveBlocks() { return int(M().blocks.size()); }

namespace {

// Code page 437's characters 80h..FFh as Unicode code points: the letters,
// box drawing, blocks and symbols of the PC's character generator. 00h..7Fh
// are ASCII, their control characters included.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h °∙·√ⁿ²■, no-break space
};

// One character of code page 437 in UTF-8.
void AppendCp437(std::string& out, uint8_t c) {
  const uint16_t code = c < 0x80 ? c : kCp437High[c - 0x80];
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Cp437ToUtf8(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) AppendCp437(out, uint8_t(text[i]));
  return out;
}

std::string HostText(const char* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;  // CR LF ends a line as LF
    AppendCp437(out, uint8_t(text[i]));
  }
  return out;
}

}  // namespace mask13::host

namespace mask13::platform {

using namespace mask13::host;

static bool Resize(uint16_t paragraphs) {
  Machine& m = M();
  if (Refused()) return false;
  const uint32_t limit = m.blocks.empty() ? kMemoryTop : m.blocks.front().segment - kControlBlock;
  if (End(kProgramSegment, paragraphs) > limit) return false;
  m.programParagraphs = paragraphs;
  return true;
}

bool ResizeProgramBlock(uint16_t paragraphs) {
  const bool granted = Resize(paragraphs);
  M().backend->MemoryEvent("resize", paragraphs, granted);
  return granted;
}

static bool Allocate(uint16_t paragraphs, uint16_t& segment) {
  Machine& m = M();
  if (Refused()) return false;
  // First fit, as DOS does by default: the lowest gap that holds the block and its control block.
  uint32_t start = End(kProgramSegment, m.programParagraphs) + kControlBlock;
  size_t at = 0;
  for (; at < m.blocks.size(); ++at) {
    if (start + paragraphs + kControlBlock <= m.blocks[at].segment) break;
    start = End(m.blocks[at].segment, m.blocks[at].paragraphs) + kControlBlock;
  }
  if (start + paragraphs > kMemoryTop) return false;
  Block block{uint16_t(start), paragraphs,
              std::unique_ptr<uint8_t[], PageDelete>(
                  new (kBlockAlignment) uint8_t[size_t(paragraphs) * 16]())};
  m.blocks.insert(m.blocks.begin() + long(at), std::move(block));
  segment = uint16_t(start);
  return true;
}

bool AllocateBlock(uint16_t paragraphs, uint16_t& segment) {
  const bool granted = Allocate(paragraphs, segment);
  M().backend->MemoryEvent("allocate", paragraphs, granted);
  return granted;
}

void FreeBlock(uint16_t segment) {
  Machine& m = M();
  for (size_t i = 0; i < m.blocks.size(); ++i)
    if (m.blocks[i].segment == segment) {
      m.blocks.erase(m.blocks.begin() + long(i));
      m.backend->MemoryEvent("free", segment, true);
      return;
    }
  NotGiven(segment);
}

bool HasVga() { return !M().faults.noVga && M().backend->HasVga(); }

void SetVideoMode(uint8_t mode) {
  Machine& m = M();
  m.mode = mode;
  if (mode == kMode13h) {  // the mode switch clears the picture and leaves entry 0 black
    memset(m.screen, 0, sizeof m.screen);
    m.dac.Clear();
  }
  m.backend->SetVideoMode(mode);
}

void OutPort(uint16_t port, uint8_t value) { M().dac.Out(port, value); }

uint8_t InPort(uint16_t port) {
  if (port == kInputStatus1) return M().backend->ReadInputStatus();
  return 0xFF;
}

bool KeyWaiting() { return M().backend->KeyWaiting(); }
void FlushKeyboard() { M().backend->FlushKeyboard(); }

void WriteText(const char* text) {
  const char* end = strchr(text, '$');
  const int length = end ? int(end - text) : int(strlen(text));
  M().console->Out(HostText(text, length));
}

void ReportFailure(const char* line) { M().console->Err(std::string(line) + "\n"); }

void Terminate(uint8_t status) {
  M().terminated = true;
  M().exitStatus = status;
  M().blocks.clear();  // DOS reclaims every block of a program when it ends
}

void MoveWords(FarDst dst, FarSrc src, uint16_t count) {
  const size_t bytes = size_t(count) * 4;
  // Unless the destination starts inside the source and above it, an ascending
  // word move leaves what memmove leaves, and the library's move is the fast one.
  if (dst <= src || dst >= src + bytes) {
    memmove(dst, src, bytes);
    return;
  }
  for (size_t i = 0; i < bytes; i += 4) memcpy(dst + i, src + i, 4);
}

FarDst BindDst(uint16_t segment) { return Resolve(segment); }
FarSrc BindSrc(uint16_t segment) { return Resolve(segment); }

}  // namespace mask13::platform
