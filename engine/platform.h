// The machine as the effect sees it: the handful of DOS, BIOS and VGA services
// it calls on, and far access to memory blocks known by segment number. The
// DOS build provides them for real (platform/dos), every other build through
// one model of the PC (platform/pc: the desktop window, the headless runs and
// the web module alike); the engine reaches the machine through nothing else.
#pragma once
#include <stdint.h>

// A block is a segment of its own. On DOS its segment number is loaded into
// FS (blocks being written) or GS (blocks being read) and the pointer is an
// offset in that segment; on the host the segment names host memory.
#if defined(MASK13_DOS)
#define MASK13_SEG_DST __seg_fs
#define MASK13_SEG_SRC __seg_gs
#else
#define MASK13_SEG_DST
#define MASK13_SEG_SRC
#endif

namespace mask13 {

using FarDst = uint8_t MASK13_SEG_DST*;          // bytes of the block bound for writing
using FarSrc = const uint8_t MASK13_SEG_SRC*;    // bytes of the block bound for reading

inline constexpr uint16_t kScreenSegment = 0xA000;  // mode 13h picture
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus1 = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;        // input status 1: vertical retrace in progress
inline constexpr uint8_t kMode13h = 0x13;           // 320 x 200, 256 colours
inline constexpr uint8_t kMode03h = 0x03;           // 80 x 25 colour text

namespace platform {

// DOS 4Ah: start-up shrinks the program's own block; false when DOS refuses.
bool ResizeProgramBlock(uint16_t paragraphs);
// DOS 48h: start-up allocates each block; false when memory runs out.
bool AllocateBlock(uint16_t paragraphs, uint16_t& segment);
// DOS 49h: shut-down releases a block (envface's texture).
void FreeBlock(uint16_t segment);
// Start-up, before the mode switch: whether a VGA-capable display is there.
bool HasVga();
// BIOS int 10h function 00h: 13h at start-up, 03h at shut-down.
void SetVideoMode(uint8_t mode);
// Port output: the DAC index and data ports, from SetPalette.
void OutPort(uint16_t port, uint8_t value);
// Port input: input status 1, polled by WaitRetrace.
uint8_t InPort(uint16_t port);
// BIOS int 16h function 01h: the frame loop's key test; the keystroke stays waiting.
bool KeyWaiting();
// DOS 0Ch with input function 0: shut-down empties the keyboard buffer.
void FlushKeyboard();
// DOS 09h: the exit text, up to its "$", to standard output.
void WriteText(const char* dollarTerminated);
// Start-up failure: one line for the user (standard error), before Terminate.
void ReportFailure(const char* line);
// DOS 4Ch: the last call of a run. On DOS it does not return.
void Terminate(uint8_t status);
// The block moves (background copy, transfer to the screen, cloud scroll):
// count 32-bit words in ascending address order, so a move toward lower
// addresses within one block reads every word before overwriting it.
void MoveWords(FarDst dst, FarSrc src, uint16_t count);
// Bind a block for writing (FS on DOS) or reading (GS on DOS). Every operation
// binds the blocks it touches when it starts and relies on no earlier binding.
FarDst BindDst(uint16_t segment);
FarSrc BindSrc(uint16_t segment);

}  // namespace platform
}  // namespace mask13
