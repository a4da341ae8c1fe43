// Whole frames: the 360-frame cycle of each program against its recorded hashes.
// A changed frame is written out as a PNG for a person to look at; a missing
// record is written as a candidate and the test fails until someone commits it.
#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tests/support.h"
#include "tools/facecap/capture.h"

namespace mask13::test {
namespace {

// A file that cannot be opened gives an empty list, just as an empty file does; the caller takes
// either as no record.
std::vector<std::string> ReadGolden(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Regression : public testing::TestWithParam<const char*> {};

TEST_P(Regression, CycleMatchesTheRecordedFrames) {
  const ProgramDesc* program = FindProgram(GetParam());
  ASSERT_NE(program, nullptr);
  const std::string goldenPath = std::string(MASK13_GOLDEN_DIR) + "/" + GetParam() + ".sha256";
  const std::vector<std::string> golden = ReadGolden(goldenPath);

  std::vector<std::string> lines;
  std::string firstChange;
  // The hash covers the screen's bytes alone; the DAC goes into the PNG but not into the recorded
  // line.
  headless::Run(*program, kCycleFrames, [&](int k, const uint8_t* screen, const uint8_t* dac) {
    lines.push_back(std::to_string(k) + " " + capture::Sha256Hex(screen, kFrameBytes));
    // Line k of the record belongs to frame k. The size test keeps a short or missing record from
    // being read past its end, and firstChange, once set, stops later frames from being written.
    if (firstChange.empty() && k < int(golden.size()) && golden[k] != lines.back()) {
      std::string error;
      firstChange = std::string(GetParam()) + "_changed_" + std::to_string(k) + ".png";
      capture::WritePng(firstChange, screen, dac, error);
    }
    return true;
  });
  // FAIL leaves the test here, so the comparisons below run only with a record to compare against.
  if (golden.empty()) {
    std::ofstream candidate(std::string(GetParam()) + ".sha256.new");
    for (const std::string& l : lines) candidate << l << "\n";
    FAIL() << "no recorded frames at " << goldenPath << "; a candidate is in "
           << GetParam() << ".sha256.new (look at its frames with facecap --png before committing)";
  }
  // A record of another length must fail by itself, since the callback passes over frames that
  // have no recorded line.
  ASSERT_EQ(lines.size(), golden.size());
  EXPECT_TRUE(firstChange.empty()) << "frames differ from the record; the first changed frame is "
                                   << "in " << firstChange << " (in the test's working folder)";
  EXPECT_EQ(lines, golden);
}

INSTANTIATE_TEST_SUITE_P(Programs, Regression, testing::Values("envface", "litface", "depthface"),
                         [](const auto& info) { return std::string(info.param); });

// Needs no recorded file: 362 frames are numbered 0 to 361, so the last two must repeat frames 0
// and 1. The check that frames 0 and 1 differ keeps a still picture from passing.
TEST(Regression, CycleRepeatsAfter360Frames) {
  for (const char* name : {"envface", "litface", "depthface"}) {
    std::vector<std::string> hashes;
    headless::Run(*FindProgram(name), 362, [&](int, const uint8_t* s, const uint8_t*) {
      hashes.push_back(capture::Sha256Hex(s, kFrameBytes));
      return true;
    });
    EXPECT_EQ(hashes[360], hashes[0]) << name;
    EXPECT_EQ(hashes[361], hashes[1]) << name;
    EXPECT_NE(hashes[1], hashes[0]) << name;
  }
}

}  // namespace
}  // namespace mask13::test
