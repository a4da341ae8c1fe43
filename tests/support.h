// A host machine for tests: blocks allocated as the programs allocate them,
// a keyboard that is scripted, and a log of what the program asked for.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/platform.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "host/host.h"

namespace mask13::test {

struct ScriptedBackend : host::Backend {
  std::vector<std::string> log;  // "mode 13", "allocate 4000 ok", "flush", ...
  int keyAfterFrames = 1;        // KeyWaiting answers yes from this key test on (1: the first)
  int keyTests = 0;
  bool retrace = false;
  int statusReads = 0;
  std::function<void()> onStatusRead;

  void SetVideoMode(uint8_t mode) override { log.push_back("mode " + Hex(mode)); }
  uint8_t ReadInputStatus() override {
    ++statusReads;
    if (onStatusRead) onStatusRead();
    retrace = !retrace;
    return retrace ? kRetraceBit : 0;
  }
  bool KeyWaiting() override { return ++keyTests >= keyAfterFrames; }
  void FlushKeyboard() override { log.push_back("flush"); }
  void MemoryEvent(const char* request, uint16_t value, bool granted) override {
    log.push_back(std::string(request) + " " + Hex(value) + (granted ? "" : " refused"));
  }
  static std::string Hex(unsigned v) {
    char text[8];
    snprintf(text, sizeof text, "%X", v);
    return text;
  }
};

struct StringConsole : host::Console {
  std::string out, err;
  std::vector<std::string>* log = nullptr;
  void Out(const std::string& s) override {
    out += s;
    if (log) log->push_back("text");
  }
  void Err(const std::string& s) override { err += s; }
};

// The blocks of a program, allocated the way its start-up allocates them.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Reset(&backend, &console);
    ResetLoadState(envface::kProgram);
    ASSERT_TRUE(platform::ResizeProgramBlock(0x2400));  // DOS hands the program all memory first
    ASSERT_TRUE(platform::AllocateBlock(0x400, envface::textureBlock));
    ASSERT_TRUE(platform::AllocateBlock(0x1000, cloudBlock));
    ASSERT_TRUE(platform::AllocateBlock(0x1000, backBuffer));
  }
  static uint8_t* Bytes(uint16_t segment) { return platform::BindDst(segment); }
  ScriptedBackend backend;
  StringConsole console;
};

}  // namespace mask13::test
