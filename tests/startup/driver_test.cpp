/*
 * Checks the credit text, its conversion from code page 437 to UTF-8, and the programs' runs from
 * start-up to shut-down. A run goes one of two ways: headless::Run hands each frame to a sink and
 * returns the output, status, frame count and final mode, while a ScriptedDevices machine logs the
 * device calls or answers the retrace port itself. On such a machine the script and faults are set
 * first, then PowerOn, then RunProgram. The engine's segment variables outlive a run, and some
 * tests read them afterwards.
 */
#include <iconv.h>

#include "depthface/depthface.h"
#include "engine/driver.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/headless/headless.h"
#include "platform/host/host_text.h"
#include "programs/programs.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

// Splits at each CR LF and drops it, keeping empty lines. Anything after the last CR LF would be
// lost from the result, so it is reported as a failure instead: at must have reached the end of
// the text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
  return lines;
}

TEST(ExitText, ShapeOfTheCreditText) {
  const std::string text(ExitText, kExitTextBytes);
  ASSERT_EQ(text.size(), 476u);
  EXPECT_EQ(text.back(), '$');
  EXPECT_EQ(text.find('$'), 475u) << "no other $";
  const std::vector<std::string> lines = Lines(text.substr(0, 475));
  ASSERT_EQ(lines.size(), 11u);
  // The widths add up to 8 x 48 + 0 + 21 + 48 = 453; eleven CR LF pairs make 475, and the $ is
  // byte 476.
  const size_t widths[] = {48, 48, 48, 48, 48, 48, 48, 48, 0, 21, 48};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[i].size(), widths[i]) << "line " << i + 1;
  // The loop variable is unsigned because a plain char may be signed, and 0xDB held in one would
  // be negative and equal none of these codes.
  for (int i = 0; i < 6; ++i)
    for (unsigned char c : lines[i]) EXPECT_TRUE(c == 0xDB || c == 0xDC || c == 0xDF || c == ' ');
  EXPECT_EQ(lines[6].substr(0, 6), "mask13");
  EXPECT_EQ(lines[6].substr(44), "2026");
  EXPECT_EQ(lines[7].find_first_not_of(' '), 11u);
  EXPECT_EQ(lines[7].find_last_not_of(' '), 48u - 8);
  EXPECT_EQ(lines[10].find_first_not_of(' '), 20u);
  for (int i = 6; i < 11; ++i)
    for (unsigned char c : lines[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "line " << i + 1;
}

// DOS writes the exit text's own bytes; the host writes it once, as the host
// writes text: UTF-8, every line ending in LF alone.
TEST(ExitText, HostWritesItOnceAsUtf8WithLineFeeds) {
  // The last byte, the $, is left off before splitting; it would be a tail without CR LF and fail
  // the check in Lines.
  std::string want;
  for (const std::string& line : Lines(std::string(ExitText, kExitTextBytes - 1)))
    want += host::Cp437ToUtf8(line.data(), int(line.size())) + "\n";
  // The logo's first row, in lower half blocks.
  ASSERT_EQ(want.rfind("\u2584\u2584   \u2584\u2584   \u2584\u2584\u2584 ", 0), 0u);
  for (const ProgramDesc* p : kPrograms) {
    const headless::RunResult run = headless::Run(*p, 3);
    // Comparing the whole output also shows that the text comes once and that nothing else is
    // written with it.
    EXPECT_EQ(run.out, want) << p->name;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << p->name;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.finalMode, kMode03h);
  }
}

// Every character of code page 437 as the C library's own table has it.
TEST(HostText, EveryCodePage437CharacterBecomesItsUnicodeCharacter) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == iconv_t(-1)) GTEST_SKIP() << "the C library has no CP437 table: " << strerror(errno);
  for (int c = 0; c < 256; ++c) {
    char in = char(c), out[8];
    // iconv moves both pointers on and counts both sizes down, so afterwards the bytes from out up
    // to to are the converted character.
    char* from = &in;
    char* to = out;
    size_t left = 1, room = sizeof out;
    ASSERT_NE(iconv(cd, &from, &left, &to, &room), size_t(-1)) << c;
    // Both sides carry an explicit length, so character 0 is compared as a string of one zero byte
    // and not as an empty one.
    EXPECT_EQ(host::Cp437ToUtf8(&in, 1), std::string(out, to)) << "character " << c;
  }
  iconv_close(cd);
  EXPECT_EQ(host::Cp437ToUtf8("\xDB\xDC\xDF a\x82\xE1\xFE", 8), "\u2588\u2584\u2580 a\u00E9\u00DF\u25A0");
}

// Only CR LF becomes LF: a CR or an LF alone is a character like any other.
TEST(HostText, LinesEndInLineFeedsAlone) {
  struct Case {
    std::string dos, host;
  };
  // In a CR CR LF only the second CR stands before the LF, so the first one stays; LF CR is the
  // wrong way round and is left alone.
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"}, {"\r\n\r\n", "\n\n"},  {"a\rb", "a\rb"},         {"a\nb", "a\nb"},
      {"a\r\r\n", "a\r\n"},      {"a\n\r", "a\n\r"},      {"\xDB\r\n", "\u2588\n"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::HostText(c.dos.data(), int(c.dos.size())), c.host) << c.dos;
}

// Runs a program on a machine of its own and returns a copy of its log, with the exit status added
// as the last entry. The machine is gone on return, but textureBlock, cloudBlock and backBuffer
// still hold this run's segments.
std::vector<std::string> RunLogged(const ProgramDesc& p, int frames, pc::Faults faults = {}) {
  host::ScriptedDevices machine;
  machine.keyFromTest = frames;
  machine.faults = faults;
  machine.logging = true;
  machine.PowerOn();
  RunProgram(p);
  machine.log.push_back("status " + std::to_string(pc::ExitStatus()));
  return machine.log;
}

TEST(Driver, StartUpAndShutDownInOrder) {
  struct Case {
    const ProgramDesc* program;
    std::vector<std::string> log;
  };
  // Sizes are in hex and count DOS paragraphs of 16 bytes: 400 is 1024 paragraphs or 16384 bytes,
  // the 128 x 128 texture; FA0 is 4000 paragraphs or 64000 bytes, one 320 x 200 frame; 1000 is a
  // full 65536 bytes.
  const Case cases[] = {
      {&envface::kProgram,
       {"resize 2400", "allocate 400", "allocate 1000", "allocate 1000", "mode 13", "mode 3",
        "free " + host::ScriptedDevices::Hex(envface::textureBlock), "flush", "text", "status 0"}},
      {&litface::kProgram,
       {"resize 1F40", "allocate FA0", "allocate FA0", "mode 13", "mode 3", "flush", "text",
        "status 0"}},
      {&depthface::kProgram,
       {"resize 1F40", "allocate FA0", "allocate FA0", "mode 13", "mode 3", "flush", "text",
        "status 0"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> log = RunLogged(*c.program, 2);
    // envface's texture segment is only known once it has run.
    std::vector<std::string> want = c.log;
    // Entry 6 was filled in with the table, from whatever textureBlock held before this run.
    if (c.program == &envface::kProgram) want[6] = "free " + host::ScriptedDevices::Hex(envface::textureBlock);
    EXPECT_EQ(log, want) << c.program->name;
  }
  // The blocks are distinct and the back buffer is the one litface allocates first.
  RunLogged(litface::kProgram, 1);
  // A lower segment stands for an earlier allocation. Each comparison reads what the run just
  // before it left, so the runs and checks must stay in this order.
  EXPECT_LT(backBuffer, cloudBlock);
  RunLogged(envface::kProgram, 1);
  EXPECT_LT(envface::textureBlock, cloudBlock);
  EXPECT_LT(cloudBlock, backBuffer);
}

TEST(Driver, AKeyWaitingAtStartShowsOneFrameAtAnglesZero) {
  for (const ProgramDesc* p : kPrograms) {
    std::vector<std::string> hashes;
    const headless::RunResult run = headless::Run(*p, 1, [&](int, const uint8_t* screen, const uint8_t*) {
      hashes.push_back(capture::Sha256Hex(screen, kFrameBytes));
      return true;
    });
    EXPECT_EQ(run.frames, 1);
    ASSERT_EQ(hashes.size(), 1u);
    // Whatever is neither envface nor litface is held to the last hash, so a program added to
    // kPrograms needs a branch of its own here.
    const std::string want = std::string(p->name) == "envface"
                                 ? "d1def7d6e1ada6ce3172e676ad220af74b3f931b4298c28f1da50c7b0b1303b3"
                             : std::string(p->name) == "litface"
                                 ? "1d757f23d51897c3d61a8809f4893d3880d9d11983047a92c8d76e8168ceafd4"
                                 : "da3ad133391f8a447d0c816f45601247f377598d2c7dc180959feaf62a66c74d";
    EXPECT_EQ(hashes[0], want) << p->name;
    EXPECT_FALSE(run.out.empty());
  }
}

TEST(Driver, WhereTheRetraceWaitStandsInTheFrame) {
  // While the loop waits for the retrace, envface and litface have the clouds in the back
  // buffer and the previous frame on the screen; depthface has already shown this frame.
  struct Case {
    const ProgramDesc* program;
    bool screenHoldsThisFrame;
  };
  for (const Case c : {Case{&envface::kProgram, false}, Case{&litface::kProgram, false},
                       Case{&depthface::kProgram, true}}) {
    host::ScriptedDevices machine;
    machine.keyFromTest = 3;
    std::vector<std::vector<uint8_t>> shown;  // the screen at each key test
    std::vector<bool> backIsClouds, screenIsLatest;
    bool retrace = false;
    // The answers alternate between retrace and no retrace, and a sample is taken only with the
    // first of each pair. A wait that reads the port twice therefore gives one sample a frame.
    machine.inputStatus = [&] {
      retrace = !retrace;
      if (!retrace) return uint8_t(0);  // once per wait
      const uint8_t* back = platform::BindSrc(backBuffer);
      const uint8_t* cloud = platform::BindSrc(cloudBlock);
      backIsClouds.push_back(memcmp(back, cloud, kFrameBytes) == 0);
      screenIsLatest.push_back(memcmp(pc::Screen(), back, kFrameBytes) == 0);
      return kRetraceBit;
    };
    machine.PowerOn();
    RunProgram(*c.program);
    // Three samples for three frames confirm the pairing above, and make the indexing below valid.
    ASSERT_EQ(backIsClouds.size(), 3u) << c.program->name;
    for (size_t i = 0; i < 3; ++i) {
      // The two flags are opposites. A back buffer equal to the clouds has no face drawn yet, so
      // it differs from the screen; once the frame is drawn and shown, it equals the screen and no
      // longer the clouds.
      EXPECT_EQ(backIsClouds[i], !c.screenHoldsThisFrame) << c.program->name << " frame " << i;
      EXPECT_EQ(screenIsLatest[i], c.screenHoldsThisFrame) << c.program->name << " frame " << i;
    }
  }
}

TEST(Driver, RefusedMemoryEndsBeforeTheModeSwitch) {
  struct Case {
    const ProgramDesc* program;
    int request;
    const char* lacking;
  };
  // Requests are numbered as in the start-up log: 0 is the resize, then come the allocations in
  // order. So request 1 is the texture in envface but the back buffer in litface.
  const Case cases[] = {
      {&envface::kProgram, 0, "its program block"},  {&envface::kProgram, 1, "the highlight texture"},
      {&envface::kProgram, 2, "the cloud image"},    {&envface::kProgram, 3, "the back buffer"},
      {&litface::kProgram, 0, "its program block"},  {&litface::kProgram, 1, "the back buffer"},
      {&litface::kProgram, 2, "the cloud image"},    {&depthface::kProgram, 2, "the cloud image"},
  };
  for (const Case& c : cases) {
    pc::Faults faults;
    faults.refuseMemoryRequest = c.request;
    const headless::RunResult run = headless::Run(*c.program, 5, {}, faults);
    EXPECT_EQ(run.status, 1) << c.program->name << " request " << c.request;
    EXPECT_EQ(run.frames, 0);
    EXPECT_EQ(run.out, "") << "no exit text";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.program->name), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.lacking), std::string::npos) << run.err;
    // Blocks granted before the refused request have been given back too.
    EXPECT_EQ(pc::LiveBlocks(), 0);
    // The final mode could not tell a switch to mode 13 and back from no switch at all, so a
    // second run is made for its log.
    const std::vector<std::string> log = RunLogged(*c.program, 5, faults);
    EXPECT_EQ(std::count(log.begin(), log.end(), "mode 13"), 0);
  }
}

TEST(Driver, NoVgaEndsBeforeTheModeSwitch) {
  for (const ProgramDesc* p : kPrograms) {
    pc::Faults faults;
    faults.noVga = true;
    const headless::RunResult run = headless::Run(*p, 5, {}, faults);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.frames, 0);
    EXPECT_NE(run.err.find("VGA"), std::string::npos) << run.err;
    EXPECT_EQ(run.finalMode, kMode03h);
  }
}

// Both runs share one process, so anything the first leaves behind that start-up does not reset
// would show in the second's hashes.
TEST(Driver, RunsAgainFromTheLoadState) {
  for (const ProgramDesc* p : kPrograms) {
    std::vector<std::string> first, second;
    headless::Run(*p, 4, [&](int, const uint8_t* s, const uint8_t*) {
      first.push_back(capture::Sha256Hex(s, kFrameBytes));
      return true;
    });
    headless::Run(*p, 4, [&](int, const uint8_t* s, const uint8_t*) {
      second.push_back(capture::Sha256Hex(s, kFrameBytes));
      return true;
    });
    EXPECT_EQ(first, second) << p->name;
  }
}

// A sink that asks to stop ends the run after that frame, the way a keystroke
// does: the program still ends properly, with its exit text.
TEST(Driver, AHeadlessRunEndsWhenItsSinkAsksTo) {
  int calls = 0;
  const headless::RunResult run = headless::Run(litface::kProgram, 100, [&](int k, const uint8_t*, const uint8_t*) {
    ++calls;
    // k counts from 0, so the sink is called with 0, 1 and 2 and refuses at 2: three frames, far
    // short of the 100 allowed.
    return k < 2;
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(run.frames, 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, host::HostText(ExitText, kExitTextBytes - 1));
  EXPECT_EQ(run.finalMode, kMode03h);
}

}  // namespace
}  // namespace mask13::test
