// The platform calls the rasterizers make, served from guarded blocks. Every
// other call of the machine is outside what a rasterizer may do and stops the check.
#include "tests/oracle/guarded_machine.h"

#include <sanitizer/asan_interface.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/display.h"
#include "engine/platform.h"
#include "envface/highlight.h"

namespace mask13::fuzz {
namespace {

// [guard][back buffer][guard][texture][guard], one allocation; every part
// starts on an 8-byte boundary, which the sanitizer's poisoning needs.
constexpr int kBackAt = kGuardBytes;
// With a frame of 64,000 bytes the texture starts at 65536 + 64000 + 65536 = 195072, a multiple of
// 8 as the assertion below demands.
constexpr int kTextureAt = kBackAt + kFrameBytes + kGuardBytes;
constexpr int kArenaBytes = kTextureAt + envface::kTextureBytes + kGuardBytes;
static_assert(kBackAt % 8 == 0 && kTextureAt % 8 == 0 && kArenaBytes % 8 == 0);

struct Part {
  int at, bytes;
  const char* name;
};
constexpr Part kGuards[] = {{0, kGuardBytes, "the guard before the back buffer"},
                            {kBackAt + kFrameBytes, kGuardBytes, "the guard after the back buffer"},
                            {kTextureAt + envface::kTextureBytes, kGuardBytes,
                             "the guard after the texture"}};

uint8_t* arena;     // what the rasterizer works on
uint8_t* pristine;  // the same bytes as PrepareMachine leaves them

// Guards must be open before anything here copies or compares them, as the sanitizer stops memcpy
// and memcmp on poisoned bytes too. Without the sanitizer both macros do nothing.
void Poison(bool on) {
  for (const Part& g : kGuards) {
    if (on)
      ASAN_POISON_MEMORY_REGION(arena + g.at, g.bytes);
    else
      ASAN_UNPOISON_MEMORY_REGION(arena + g.at, g.bytes);
  }
}

// Allocates once and keeps both blocks for the life of the process, so pointers from BackBytes and
// TextureBytes stay valid across later PrepareMachine calls. The pattern first covers the whole
// block, then the fixtures replace it where the two buffers lie.
void MakePristine() {
  if (arena) return;
  arena = new uint8_t[kArenaBytes];
  pristine = new uint8_t[kArenaBytes];
  for (int i = 0; i < kArenaBytes; ++i) pristine[i] = uint8_t(i * 151 + 89);
  for (int i = 0; i < kFrameBytes; ++i) pristine[kBackAt + i] = BackgroundByte(i);
  for (int v = 0; v < envface::kTextureSize; ++v)
    for (int u = 0; u < envface::kTextureSize; ++u)
      pristine[kTextureAt + v * envface::kTextureSize + u] = TextureByte(u, v);
  memcpy(arena, pristine, kArenaBytes);
  Poison(true);
}

// Never returns, which lets the platform calls below that have a result end without a return
// statement.
[[noreturn]] void Outside(const char* what, unsigned value) {
  fprintf(stderr, "rasterizer check: %s %04Xh is not part of the rasterizer's machine\n", what, value);
  abort();
}

}  // namespace

// Depends on the row as well as the offset: offset 0 gives 3, and offset 320 gives 11840 + 11 + 3
// = 11854, kept as 78.
uint8_t BackgroundByte(int offset) { return uint8_t(offset * 37 + offset / 320 * 11 + 3); }
uint8_t TextureByte(int u, int v) { return uint8_t(u * 5 + v * 67 + 1); }

// Undoes whatever an earlier triangle drew by copying the pristine bytes back. The two segment
// values are the ones BindDst and BindSrc accept.
void PrepareMachine() {
  MakePristine();
  Poison(false);
  memcpy(arena, pristine, kArenaBytes);
  Poison(true);
  backBuffer = kBackSegment;
  envface::textureBlock = kTextureSegment;
}

// Creates the arena when needed but does not reset it, so drawn pixels can be read back here.
uint8_t* BackBytes() {
  MakePristine();
  return arena + kBackAt;
}
const uint8_t* TextureBytes() {
  MakePristine();
  return arena + kTextureAt;
}

// Leaves the back buffer out, since drawing changes it by design. The guards are opened for
// reading and poisoned again before returning.
std::string Intrusions() {
  Poison(false);
  std::string found;
  auto compare = [&](int at, int bytes, const char* name) {
    if (!found.empty() || !memcmp(arena + at, pristine + at, size_t(bytes))) return;
    // The search needs no bound: memcmp has just found a difference within these bytes.
    int i = 0;
    while (arena[at + i] == pristine[at + i]) ++i;
    char line[160];
    snprintf(line, sizeof line, "%s changed at byte %d (of %d): %u, was %u", name, i, bytes,
             arena[at + i], pristine[at + i]);
    found = line;
  };
  for (const Part& g : kGuards) compare(g.at, g.bytes, g.name);
  compare(kTextureAt, envface::kTextureBytes, "the texture");
  Poison(true);
  return found;
}

}  // namespace mask13::fuzz

namespace mask13::platform {

using namespace mask13::fuzz;

FarDst BindDst(uint16_t segment) {
  if (segment != kBackSegment) Outside("binding for writing segment", segment);
  return BackBytes();
}

// The back buffer may be bound for reading as well as writing, the texture for reading only.
FarSrc BindSrc(uint16_t segment) {
  if (segment == kTextureSegment) return TextureBytes();
  if (segment == kBackSegment) return BackBytes();
  Outside("binding for reading segment", segment);
}

bool ResizeProgramBlock(uint16_t paragraphs) { Outside("DOS 4Ah for", paragraphs); }
bool AllocateBlock(uint16_t paragraphs, uint16_t&) { Outside("DOS 48h for", paragraphs); }
void FreeBlock(uint16_t segment) { Outside("DOS 49h for", segment); }
bool HasVga() { Outside("the display test", 0); }
void SetVideoMode(uint8_t mode) { Outside("video mode", mode); }
void OutPort(uint16_t port, uint8_t) { Outside("output port", port); }
uint8_t InPort(uint16_t port) { Outside("input port", port); }
bool KeyWaiting() { Outside("the key test", 0); }
void FlushKeyboard() { Outside("the keyboard flush", 0); }
void WriteText(const char*) { Outside("text output", 0); }
void ReportFailure(const char*) { Outside("failure report", 0); }
void Terminate(uint8_t status) { Outside("termination with", status); }
void MoveWords(FarDst, FarSrc, uint16_t count) { Outside("block move of words", count); }

}  // namespace mask13::platform
