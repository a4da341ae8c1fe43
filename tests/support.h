// Tests on the PC with scripted devices: a fixture with envface's blocks claimed the
// way its start-up claims them, before any start-up step has run.
#pragma once
#include <gtest/gtest.h>

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/driver.h"
#include "engine/palette.h"
#include "engine/platform.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "platform/host/scripted_devices.h"

namespace mask13::test {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.PowerOn();
    ASSERT_TRUE(ClaimMemory(envface::kProgram));
  }
  static uint8_t* Bytes(uint16_t segment) { return platform::BindDst(segment); }
  host::ScriptedDevices machine;
};

}  // namespace mask13::test
