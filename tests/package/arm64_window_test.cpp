// The arm64 package's litface, unpacked by check_arm64_deb.sh and run under
// qemu-aarch64 -L / with the machine's arm64 libraries, in a window of its
// own on the test's X server: after two seconds it shows a frame of
// facecap's cycle, and a key ends it with the credits on standard output.
#include <unistd.h>

#include <filesystem>

#include "tests/desktop/window_fixture.h"

namespace mask13::desktop::test {
namespace {

TEST_F(WindowTest, Arm64LitfaceUnderQemuShowsTheCycleAndEndsOnAKey) {
  if (!std::filesystem::exists(std::string(MASK13_BIN_DIR) + "/litface"))
    GTEST_SKIP() << "no unpacked arm64 package in " << MASK13_BIN_DIR << " (check_arm64_deb.sh unpacks it)";
  ASSERT_NO_FATAL_FAILURE(Launch("litface", {}, {"qemu-aarch64", "-L", "/"}, std::nullopt, {"--window", "640x480"}));
  sleep(2);
  ASSERT_TRUE(child.Running()) << "litface ended by itself: " << ReadFile(dir + "/err");
  ExpectShowsTheEffect(Look(), "under qemu after two seconds");
  Keys({"space"});
  ExpectCleanEnd("space");
}

}  // namespace
}  // namespace mask13::desktop::test
