// The devices of a PC that no one sits at, for the capture tool, the tests,
// the benchmark and the fuzzers: no display, a retrace that is over as soon
// as it is asked about unless a pattern is given, a keyboard that follows a
// script, the program's text kept in strings, and on request a log of what
// the program asked of the machine.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace mask13::host {

class ScriptedDevices final : public pc::Devices {
 public:
  // A keystroke waits from key test number keyFromTest on (1: the first); 0: never.
  int keyFromTest = 0;
  // Input status 1 as the program reads it; without one, the PC's alternating
  // retrace, so each wait for the end of a retrace takes two reads.
  std::function<uint8_t()> inputStatus;
  // Requests to refuse, as pc::PowerOn takes them.
  pc::Faults faults;
  // With logging on, every mode switch, memory request, flush and text, in
  // order: "mode 13", "resize 1F40", "allocate FA0", "allocate 400 refused",
  // "free 2A00", "flush", "text".
  bool logging = false;
  std::vector<std::string> log;

  int keyTests = 0;     // key tests so far
  int statusReads = 0;  // reads of input status 1 so far
  std::string out;      // standard output, UTF-8
  std::string err;      // standard error

  // Puts the PC in its power-on state with these devices attached.
  void PowerOn();

  void SetVideoMode(uint8_t mode) override;
  uint8_t ReadInputStatus() override;
  bool KeyWaiting() override;
  void FlushKeyboard() override;
  void MemoryEvent(const char* request, uint16_t value, bool granted) override;
  void Out(const char* cp437, int length) override;
  void Err(const char* line) override;

  static std::string Hex(unsigned value);
};

}  // namespace mask13::host
