// The PC the effect expects, provided on a host operating system: conventional
// memory handed out in paragraphs, the VGA DAC, the mode 13h screen and a text
// console. What differs between the desktop window and the headless capture is
// the display and the keyboard, which a Backend supplies.
#pragma once
#include <stdint.h>
#include <string>

#include "engine/frame.h"

namespace mask13::host {


// The display and keyboard side of the machine.
struct Backend {
  virtual ~Backend() = default;
  // int 10h function 00h. 13h: the picture appears; 03h: it goes away.
  virtual void SetVideoMode(uint8_t mode) = 0;
  // Port 3DAh, input status 1: bit 3 is set while a vertical retrace runs.
  virtual uint8_t ReadInputStatus() = 0;
  // int 16h function 01h: is a keystroke waiting? It stays waiting.
  virtual bool KeyWaiting() = 0;
  // DOS 0Ch: drop every waiting keystroke.
  virtual void FlushKeyboard() = 0;
  // Whether mode 13h can be shown at all.
  virtual bool HasVga() { return true; }
  // Every DOS memory request and its outcome, for tests that follow the start-up:
  // "resize", "allocate", "free" with the paragraphs (or segment) and whether it was granted.
  virtual void MemoryEvent(const char* /*request*/, uint16_t /*value*/, bool /*granted*/) {}
};

// Where the text of WriteText and ReportFailure goes.
struct Console {
  virtual ~Console() = default;
  virtual void Out(const std::string& utf8) = 0;   // standard output
  virtual void Err(const std::string& utf8) = 0;   // standard error
};

// Fault injection for tests: refuse the request with this number
// (0: the resize, 1..: the allocations in order); -1 refuses none.
struct Faults {
  int refuseMemoryRequest = -1;
  bool noVga = false;
};

// Puts the machine in its power-on state: all conventional memory free, DAC
// black, text mode, no blocks. Call before every run of a program.
void Reset(Backend* backend, Console* console, Faults faults = {});

// What a backend shows: the 64,000-byte screen and the 256 DAC entries as
// 768 bytes of 6-bit red, green, blue.
const uint8_t* Screen();
const uint8_t* Dac();
uint8_t VideoMode();

// The state the run ended in.
bool Terminated();
uint8_t ExitStatus();

// Free conventional memory in paragraphs before the program shrinks its block.
uint16_t ConventionalParagraphs();
// Bytes of every block still allocated (for leak checks in tests).
int LiveBlocks();

// Code page 437 text, every character of it, in UTF-8.
std::string Cp437ToUtf8(const char* text, int length);
// Text as a DOS program writes it (code page 437, lines ending in CR LF) as
// the host writes text: UTF-8, lines ending in LF. WriteText writes this.
std::string HostText(const char* text, int length);

}  // namespace mask13::host
