/*
 * Serves the host machine as both backend and console: PowerOn clears the records, keeps the
 * scripted settings and hands this object to Reset, after which the machine's calls are counted,
 * answered or, with logging on, logged.
 */
#include "platform/host/stand_in.h"

#include <stdio.h>

#include "engine/platform.h"

namespace mask13::host {

void StandIn::PowerOn() {
  keyTests = statusReads = 0;
  retrace_ = false;
  log.clear();
  out.clear();
  err.clear();
  Reset(this, this, faults);
}

void StandIn::SetVideoMode(uint8_t mode) {
  if (logging) log.push_back("mode " + Hex(mode));
}

uint8_t StandIn::ReadInputStatus() {
  ++statusReads;
  if (inputStatus) return inputStatus();
  // Flipped before use, so after PowerOn the reads give the retrace bit, then 0, then the bit
  // again.
  retrace_ = !retrace_;
  return retrace_ ? kRetraceBit : 0;
}

bool StandIn::KeyWaiting() { return ++keyTests >= keyFromTest && keyFromTest > 0; }

void StandIn::FlushKeyboard() {
  if (logging) log.push_back("flush");
}

void StandIn::MemoryEvent(const char* request, uint16_t value, bool granted) {
  if (logging) log.push_back(std::string(request) + " " + Hex(value) + (granted ? "" : " refused"));
}

void StandIn::Out(const std::string& utf8) {
  out += utf8;
  if (logging) log.push_back("text");
}

void StandIn::Err(const std::string& utf8) { err += utf8; }

std::string StandIn::Hex(unsigned value) {
  char text[12];
  snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace mask13::host
