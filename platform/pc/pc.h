// The PC that the effect expects, for every build but DOS: conventional
// memory handed out in paragraphs as DOS hands it out, the VGA DAC behind its
// ports, the mode 13h screen, the BIOS keyboard buffer, the text the program
// writes and its termination. It implements engine/platform.h once and needs
// nothing of a C library, so the web module holds it as the desktop does.
//
// What differs between hosts sits at its edge:
//   - where a block's bytes come from: TakeBlockMemory, one per build
//     (exact-size heap blocks on a host, platform/host/heap_blocks.cpp, so
//     the sanitizers see every overrun; a static arena in the web module);
//   - the devices a host attaches (Devices below): what a mode switch shows,
//     how a retrace wait passes time, what the key test looks at, and who
//     else hears of the text.
#pragma once
#include <stdint.h>

namespace mask13::pc {

// Conventional memory as DOS keeps it: the program's block right above DOS,
// then further blocks, each behind one paragraph of DOS bookkeeping (its
// memory control block), up to the video memory at A000h.
inline constexpr uint16_t kProgramSegment = 0x0801;
inline constexpr uint16_t kMemoryTop = 0xA000;
inline constexpr int kMaxBlocks = 8;  // more than any program asks for; a further request is refused

inline constexpr int kTextBytes = 80 * 25;  // standard output kept: a text screen's worth
inline constexpr int kLineBytes = 160;      // standard error kept: one line, NUL-terminated

// A block's bytes, `bytes` of them, zeroed, for the block at `segment`;
// nullptr when the host has none. Every block is returned before it is taken
// again. Defined once per build, by the host that links the PC.
uint8_t* TakeBlockMemory(uint16_t segment, uint32_t bytes);
void ReturnBlockMemory(uint8_t* memory, uint32_t bytes);
// An access to, or a release of, a segment that no allocation gave: the
// program is broken, and the host says so and stops it. Defined beside them.
[[noreturn]] void SegmentNotGiven(uint16_t segment);

// Input status 1 with a retrace that is over as soon as it is asked about:
// the retrace bit alternates from read to read, so each wait for the end of
// a retrace takes two reads and returns at once. For hosts that keep the
// time themselves (the web page) or need none (capture, tests, benchmark).
uint8_t AlternatingRetrace();

// The BIOS keyboard buffer, reduced to what the key test asks of it.
void StoreKeystroke();
bool KeystrokeWaiting();

// The devices a host attaches. Each default is the plain PC's: no display
// to tell, the alternating retrace, the key test on the keyboard buffer,
// a VGA present.
struct Devices {
  // int 10h function 00h, after the PC has switched: 13h shows the picture, 03h hides it.
  virtual void SetVideoMode(uint8_t /*mode*/) {}
  // Port 3DAh, input status 1: bit 3 is set while a vertical retrace runs.
  virtual uint8_t ReadInputStatus() { return AlternatingRetrace(); }
  // int 16h function 01h: is a keystroke waiting? It stays waiting.
  virtual bool KeyWaiting() { return KeystrokeWaiting(); }
  // DOS 0Ch, after the PC has emptied its buffer.
  virtual void FlushKeyboard() {}
  // Whether mode 13h can be shown at all.
  virtual bool HasVga() { return true; }
  // Every DOS memory request and its outcome, for tests that follow the start-up:
  // "resize", "allocate", "free" with the paragraphs (or segment) and whether it was granted.
  virtual void MemoryEvent(const char* /*request*/, uint16_t /*value*/, bool /*granted*/) {}
  // Text written to standard output (code page 437, as the program wrote it,
  // without the "$") and the line of a failed start, after the PC kept them.
  virtual void Out(const char* /*cp437*/, int /*length*/) {}
  virtual void Err(const char* /*line*/) {}

 protected:
  ~Devices() = default;
};

// The plain PC's devices: every default above.
Devices& PlainDevices();

// Fault injection for tests: refuse the request with this number
// (0: the resize, 1..: the allocations in order); -1 refuses none.
struct Faults {
  int refuseMemoryRequest = -1;
  bool noVga = false;
};

// Puts the PC in its power-on state with these devices attached: all
// conventional memory free, DAC black, text mode, no blocks, no keystroke,
// no text. Call before every run of a program.
void PowerOn(Devices& devices = PlainDevices(), Faults faults = {});

// What a host shows: the 64,000-byte screen and the 256 DAC entries as 768
// bytes of 6-bit red, green, blue.
const uint8_t* Screen();
const uint8_t* Dac();
uint8_t VideoMode();

// What the program wrote: standard output in code page 437 with its length
// (the first kTextBytes of it), and the line of standard error.
const char* Text();
int TextLength();
const char* ErrorLine();

// The state the run ended in.
bool Terminated();
uint8_t ExitStatus();

// Free conventional memory in paragraphs before the program shrinks its block.
uint16_t ConventionalParagraphs();
// How many blocks are still allocated (for leak checks in tests).
int LiveBlocks();

}  // namespace mask13::pc
