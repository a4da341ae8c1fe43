// The machine of the capture tool, the tests, the benchmark and the fuzzers:
// no window, a retrace that is over as soon as it is asked about unless a
// pattern is given, a keyboard that follows a script, the program's text kept
// in strings, and on request a log of what the program asked of the machine.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace mask13::host {

class StandIn final : public Backend, public Console {
 public:
  // A keystroke waits from key test number keyFromTest on (1: the first); 0: never.
  int keyFromTest = 0;
  // Input status 1 as the program reads it; without one, the retrace bit
  // alternates, so each wait for the end of a retrace takes two reads.
  std::function<uint8_t()> inputStatus;
  // Requests to refuse, as host::Reset takes them.
  Faults faults;
  // With logging on, every mode switch, memory request, flush and text, in
  // order: "mode 13", "resize 1F40", "allocate FA0", "allocate 400 refused",
  // "free 2A00", "flush", "text".
  bool logging = false;
  std::vector<std::string> log;

  int keyTests = 0;     // key tests so far
  int statusReads = 0;  // reads of input status 1 so far
  std::string out;      // standard output, UTF-8
  std::string err;      // standard error

  // Puts the host machine in its power-on state with this stand-in behind it.
  void PowerOn();

  void SetVideoMode(uint8_t mode) override;
  uint8_t ReadInputStatus() override;
  bool KeyWaiting() override;
  void FlushKeyboard() override;
  void MemoryEvent(const char* request, uint16_t value, bool granted) override;
  void Out(const std::string& utf8) override;
  void Err(const std::string& utf8) override;

  static std::string Hex(unsigned value);

 private:
  bool retrace_ = false;
};

}  // namespace mask13::host
