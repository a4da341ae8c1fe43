// MOVES.COM: the DOS build's block move (one rep movsd) against the ascending
// word move it promises, for the host form test's cases, inside one block (the
// overlapping moves of a scroll included) and from one block to another. Prints "moves as promised" or the
// first case that differs, on standard output.
#include "engine/platform.h"
#include "platform/dos/report.h"
#include "tests/move_cases.h"

namespace {

using namespace mask13;
using test::MoveCase;

constexpr uint16_t kBlockParagraphs = 0x1000;  // 65,536 bytes
constexpr int32_t kBlockBytes = 65536;

void Fill(FarDst block, uint8_t salt) {
  for (int32_t i = 0; i < kBlockBytes; ++i) block[i] = uint8_t(i * 7 + (i >> 8) + salt);
}

typedef uint32_t __attribute__((may_alias)) Word;

// What the promise says: word by word, upward, each read before it is written.
void AscendingMove(FarDst dst, FarSrc src, uint16_t words) {
  Word MASK13_SEG_DST* d = reinterpret_cast<Word MASK13_SEG_DST*>(dst);
  const Word MASK13_SEG_SRC* s = reinterpret_cast<const Word MASK13_SEG_SRC*>(src);
  for (uint16_t w = 0; w < words; ++w) d[w] = s[w];
}

bool Same(uint16_t a, uint16_t b) {
  FarDst x = platform::BindDst(a);
  FarSrc y = platform::BindSrc(b);
  for (int32_t i = 0; i < kBlockBytes; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

void Say(const char* text, const MoveCase* c) {
  dos::Put(text);
  if (c) {
    const uint16_t values[3] = {c->src, c->dst, c->words};
    for (uint16_t v : values) {
      dos::Put(" ");
      dos::PutNumber(v);
    }
  }
  dos::Say();
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  uint16_t moved, expected, other;
  if (!platform::ResizeProgramBlock(kBlockParagraphs) ||
      !platform::AllocateBlock(kBlockParagraphs, moved) ||
      !platform::AllocateBlock(kBlockParagraphs, expected) ||
      !platform::AllocateBlock(kBlockParagraphs, other)) {
    Say("moves: no memory", nullptr);
    platform::Terminate(1);
  }
  for (const MoveCase& c : test::kMoveCases) {
    Fill(platform::BindDst(moved), 0);
    Fill(platform::BindDst(expected), 0);
    platform::BindSrc(expected);
    AscendingMove(platform::BindDst(expected) + c.dst, platform::BindSrc(expected) + c.src, c.words);
    platform::BindSrc(moved);
    platform::MoveWords(platform::BindDst(moved) + c.dst, platform::BindSrc(moved) + c.src, c.words);
    if (!Same(moved, expected)) {
      Say("moves: differs from src dst words", &c);
      platform::Terminate(1);
    }
    // The same move from another block, as the background copy and the transfer are.
    Fill(platform::BindDst(other), 99);
    Fill(platform::BindDst(moved), 0);
    Fill(platform::BindDst(expected), 0);
    AscendingMove(platform::BindDst(expected) + c.dst, platform::BindSrc(other) + c.src, c.words);
    platform::MoveWords(platform::BindDst(moved) + c.dst, platform::BindSrc(other) + c.src, c.words);
    if (!Same(moved, expected)) {
      Say("moves: across blocks differs from src dst words", &c);
      platform::Terminate(1);
    }
  }
  Say("moves as promised", nullptr);
  platform::Terminate(0);
  __builtin_unreachable();
}
