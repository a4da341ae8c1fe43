// ROWS.COM: the DOS build's row loops in 386 assembly against the portable
// walk, in DOSBox. Each triangle of D:\SHADED.TRI and D:\TEXTURED.TRI
// (tests/dos/row_cases.cpp writes them) is drawn by both forms, the walk into
// one block and the row loop into another, over the same start; the rows the
// triangle may touch are compared after each, and the whole blocks after
// every 64th and the last. Prints "rows as the walk: S shaded, T textured" or
// the first triangle that differs, on standard output.
#include "engine/display.h"
#include "engine/platform.h"
#include "engine/shaded_raster.h"
#include "envface/highlight.h"
#include "envface/textured_raster.h"
#include "platform/dos/dos.h"
#include "platform/dos/report.h"

namespace {

using namespace mask13;
using dos::Put;
using dos::PutSigned;
using dos::Say;

constexpr uint16_t kBlockParagraphs = 0x1000;  // 65,536 bytes
constexpr uint16_t kBlockWords = 16384;
constexpr int kWholeEvery = 64;

uint16_t walkBlock, loopBlock;

[[noreturn]] void Fail(const char* what) {
  Put("rows: ");
  Put(what);
  Say();
  platform::Terminate(1);
  __builtin_unreachable();
}

// DOS 3Dh, 3Fh: the file opened for reading, then up to `bytes` of it.
bool Open(const char* name, uint16_t& handle) {
  uint32_t eax = 0x3D00, edx = uint16_t(reinterpret_cast<uintptr_t>(name));
  bool failed;
  asm volatile("int $0x21" : "+a"(eax), "+d"(edx), "=@ccc"(failed) : : "ebx", "ecx", "esi", "edi", "memory");
  handle = uint16_t(eax);
  return !failed;
}
uint16_t Read(uint16_t handle, void* into, uint16_t bytes) {
  uint32_t eax = 0x3F00, ebx = handle, ecx = bytes, edx = uint16_t(reinterpret_cast<uintptr_t>(into));
  bool failed;
  asm volatile("int $0x21"
               : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "=@ccc"(failed)
               :
               : "esi", "edi", "memory");
  if (failed) Fail("cannot read a triangle file");
  return uint16_t(eax);
}

// Fills a block with bytes no rasterizer writes in that order.
void Fill(uint16_t segment, uint8_t salt) {
  FarDst block = platform::BindDst(segment);
  for (int32_t i = 0; i < 65536; ++i) block[i] = uint8_t(i * 7 + (i >> 8) * 3 + salt);
}

// The first byte from `from` on, of `words` 32-bit words, where the two blocks
// differ; -1 when they agree. One repe cmpsd, DS the walk's block and ES the
// row loop's for its length.
int32_t FirstDifference(uint16_t from, uint16_t words) {
  platform::BindSrc(walkBlock);
  platform::BindDst(loopBlock);
  uint32_t si = from, di = from, cx = words;
  bool same;
  asm volatile(MASK13_DOS_BETWEEN_BLOCKS("repe cmpsl")
               : "+S"(si), "+D"(di), "+c"(cx), "=@ccz"(same)
               :
               : "memory");
  if (same) return -1;
  const uint16_t word = uint16_t(di - 4);
  const FarSrc a = platform::BindSrc(walkBlock);
  const FarDst b = platform::BindDst(loopBlock);
  uint16_t i = word;
  while (a[i] == b[i]) ++i;
  return i;
}

struct Kind {
  const char* file;
  const char* name;
  int attributes;  // words after the six of x and y
};

int32_t record[13];

void Report(const Kind& kind, int32_t offset) {
  const FarSrc a = platform::BindSrc(walkBlock);
  const uint8_t walkByte = a[uint16_t(offset)];
  const FarDst b = platform::BindDst(loopBlock);
  Put("rows: ");
  Put(kind.name);
  Put(" triangle tag ");
  PutSigned(record[0]);
  Put(" (x y ...");
  for (int i = 1; i < 7 + kind.attributes; ++i) {
    Put(" ");
    PutSigned(record[i]);
  }
  Put(") byte ");
  PutSigned(offset);
  Put(": the walk ");
  PutSigned(walkByte);
  Put(", the row loop ");
  PutSigned(b[uint16_t(offset)]);
  Say();
  platform::Terminate(1);
}

void Load(const Kind& kind) {
  const int32_t* w = record + 1;
  if (kind.attributes == 3) {
    ShadedRaster& r = shadedRaster;
    r.x0 = w[0]; r.y0 = w[1]; r.x1 = w[2]; r.y1 = w[3]; r.x2 = w[4]; r.y2 = w[5];
    r.shade0 = w[6]; r.shade1 = w[7]; r.shade2 = w[8];
  } else {
    envface::TexturedRaster& r = envface::texturedRaster;
    r.x0 = w[0]; r.y0 = w[1]; r.x1 = w[2]; r.y1 = w[3]; r.x2 = w[4]; r.y2 = w[5];
    r.texU0 = w[6]; r.texV0 = w[7]; r.texU1 = w[8]; r.texV1 = w[9]; r.texU2 = w[10]; r.texV2 = w[11];
  }
}

// Inside the raster limits the spans stay in the rows from the highest corner
// to the lowest; elsewhere anything in the block may have been written.
bool RowsOf(uint16_t& first, uint16_t& rows) {
  int32_t top = 65535, bottom = 0;
  for (int i = 0; i < 3; ++i) {
    const int32_t x = record[1 + 2 * i], y = record[2 + 2 * i];
    if (x < kRasterMinX || x > kRasterMaxX || y < kRasterMinY || y > kRasterMaxY) return false;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  if (bottom > kFrameHeight - 1) bottom = kFrameHeight - 1;
  first = uint16_t(top);
  rows = uint16_t(bottom >= top ? bottom - top + 1 : 0);
  return true;
}

uint8_t buffer[52 * 64];

int32_t Check(const Kind& kind) {
  uint16_t handle;
  if (!Open(kind.file, handle)) Fail("cannot open a triangle file");
  const uint16_t size = uint16_t(4 * (7 + kind.attributes));
  int32_t count = 0;
  Fill(walkBlock, 5);
  Fill(loopBlock, 5);
  for (;;) {
    const uint16_t got = Read(handle, buffer, uint16_t(sizeof buffer / size * size));
    if (got % size) Fail("a triangle file ends inside a record");
    if (got == 0) break;
    for (uint16_t at = 0; at < got; at += size) {
      for (int i = 0; i < 7 + kind.attributes; ++i) {
        const uint8_t* p = buffer + at + 4 * i;
        record[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      }
      Load(kind);
      backBuffer = walkBlock;
      if (kind.attributes == 3)
        DrawShadedTriangleWith(ShadeFill{});
      else
        envface::DrawTexturedTriangleByWalk();
      Load(kind);
      backBuffer = loopBlock;
      if (kind.attributes == 3)
        DrawShadedTriangle();
      else
        envface::DrawTexturedTriangle();
      uint16_t first, rows;
      ++count;
      const bool inside = RowsOf(first, rows);
      int32_t differs;
      if (inside && count % kWholeEvery)
        differs = rows ? FirstDifference(uint16_t(first * kFrameWidth), uint16_t(rows * kFrameWidth / 4)) : -1;
      else
        differs = FirstDifference(0, kBlockWords);
      if (differs >= 0) Report(kind, differs);
    }
  }
  const int32_t last = FirstDifference(0, kBlockWords);
  if (last >= 0) Report(kind, last);
  return count;
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  uint16_t texture;
  if (!platform::ResizeProgramBlock(kBlockParagraphs) ||
      !platform::AllocateBlock(kBlockParagraphs, walkBlock) ||
      !platform::AllocateBlock(kBlockParagraphs, loopBlock) ||
      !platform::AllocateBlock(envface::kTextureBytes / 16, texture))
    Fail("no memory");
  // A texture of no symmetry, so that u and v swapped or off by one show.
  FarDst t = platform::BindDst(texture);
  for (int32_t i = 0; i < envface::kTextureBytes; ++i) t[i] = uint8_t(i * 37 + (i >> 7) * 11 + (i >> 10));
  envface::textureBlock = texture;
  const int32_t shadedCount = Check({"D:\\SHADED.TRI", "shaded", 3});
  const int32_t texturedCount = Check({"D:\\TEXTURED.TRI", "textured", 6});
  Put("rows as the walk: ");
  PutSigned(shadedCount);
  Put(" shaded, ");
  PutSigned(texturedCount);
  Put(" textured");
  Say();
  platform::Terminate(0);
  __builtin_unreachable();
}
