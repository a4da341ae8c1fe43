/*
 * Answers the PC's calls from settings and records what was asked: the caller fills in the
 * settings, calls PowerOn, which clears the records and attaches the devices, and after the run
 * reads the counters, text and log.
 */
#include "platform/host/scripted_devices.h"

#include <stdio.h>

#include "engine/platform.h"
#include "platform/host/host_text.h"

namespace mask13::host {

void ScriptedDevices::PowerOn() {
  keyTests = statusReads = 0;
  log.clear();
  out.clear();
  err.clear();
  pc::PowerOn(*this, faults);
}

void ScriptedDevices::SetVideoMode(uint8_t mode) {
  if (logging) log.push_back("mode " + Hex(mode));
}

uint8_t ScriptedDevices::ReadInputStatus() {
  ++statusReads;
  return inputStatus ? inputStatus() : pc::AlternatingRetrace();
}

// The count goes up even when keyFromTest is 0; with 3, tests 1 and 2 say no and later ones yes.
bool ScriptedDevices::KeyWaiting() { return ++keyTests >= keyFromTest && keyFromTest > 0; }

void ScriptedDevices::FlushKeyboard() {
  if (logging) log.push_back("flush");
}

void ScriptedDevices::MemoryEvent(const char* request, uint16_t value, bool granted) {
  if (logging) log.push_back(std::string(request) + " " + Hex(value) + (granted ? "" : " refused"));
}

void ScriptedDevices::Out(const char* cp437, int length) {
  out += HostText(cp437, length);
  if (logging) log.push_back("text");
}

void ScriptedDevices::Err(const char* line) { err += std::string(line) + "\n"; }

std::string ScriptedDevices::Hex(unsigned value) {
  char text[12];
  snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace mask13::host
