#include <openssl/evp.h>

#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

class Display : public MachineTest {};

TEST_F(Display, PaletteRowsAsTheDacShowsThem) {
  platform::SetVideoMode(kMode13h);
  SetPalette();
  const uint8_t* dac = pc::Dac();
  struct Case {
    int entry;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      {1, 0, 0, 0},       {2, 0, 0, 0},       {3, 0, 0, 1},
      {4, 0, 0, 1},      {125, 31, 0, 62},   {126, 31, 0, 62},   {127, 32, 0, 63},
      {128, 32, 0, 63},  {251, 63, 62, 63},  {252, 63, 62, 63},  {253, 63, 63, 63},
      {254, 63, 63, 63}, {255, 63, 63, 63},  {100, 24, 0, 49},   {228, 57, 50, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dac[3 * c.entry], c.r) << "entry " << c.entry;
    EXPECT_EQ(dac[3 * c.entry + 1], c.g) << "entry " << c.entry;
    EXPECT_EQ(dac[3 * c.entry + 2], c.b) << "entry " << c.entry;
  }
  // Brightness never falls as the index grows.
  for (int i = 1; i < 256; ++i)
    EXPECT_GE(dac[3 * i] + dac[3 * i + 1] + dac[3 * i + 2],
              dac[3 * i - 3] + dac[3 * i - 2] + dac[3 * i - 1]);
  EXPECT_EQ(capture::Sha256Hex(dac, 768),
            "d6d0a560e54c40821263572951f32f6321fedf486994209f2e3151421a23c0fe");
}

TEST_F(Display, PaletteLeavesEntryZeroToTheModeSwitch) {
  // A DAC that held colour in entry 0 keeps it: SetPalette starts writing at entry 1.
  platform::OutPort(kDacWriteIndex, 0);
  for (int i = 0; i < 3; ++i) platform::OutPort(kDacData, 0x2A);
  SetPalette();
  EXPECT_EQ(pc::Dac()[0], 0x2A);
  EXPECT_EQ(pc::Dac()[3], 0);
}

TEST_F(Display, WaitRetraceEndsWithTheRetraceItWasCalledIn) {
  // A scripted status register: the display period, then a retrace, then display again.
  struct Case {
    std::vector<uint8_t> states;
    size_t readsTaken;
  };
  const Case cases[] = {
      {{0, 0, 8, 8, 8, 0, 8}, 6},  // in the display period: through the next retrace
      {{8, 8, 0, 0, 8, 0}, 3},     // during a retrace: returns as that one ends
      {{8, 0}, 2},
  };
  for (const Case& c : cases) {
    host::ScriptedDevices script;
    script.inputStatus = [&] {
      const size_t read = size_t(script.statusReads - 1);
      return read < c.states.size() ? c.states[read] : uint8_t(0);
    };
    script.PowerOn();
    WaitRetrace();
    EXPECT_EQ(size_t(script.statusReads), c.readsTaken);
  }
}

TEST_F(Display, ShowFrameCopiesTheWholeBackBuffer) {
  uint8_t* back = Bytes(backBuffer);
  for (int i = 0; i < kFrameBytes; ++i) back[i] = uint8_t(i * 7 + i / 320);
  back[65535] = 0xEE;  // past the frame: never shown
  ShowFrame();
  EXPECT_EQ(0, memcmp(pc::Screen(), back, kFrameBytes));
}

}  // namespace
}  // namespace mask13::test
