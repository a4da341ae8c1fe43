// The Windows programs under wine, on an X server of the test's own, in a
// wine prefix that a fixture of the build made once: what every test of
// them does to start a program, find its window, type into it and end wine.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktop/window_fixture.h"
#include "tests/desktop/xsession.h"

namespace mask13::windows::test {

class WineWindowTest : public ::testing::Test {
 protected:
  // `prefix`: the wine prefix the tests share.
  explicit WineWindowTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(server.Start(problem, screenW, screenH)) << problem;
    client = std::make_unique<desktop::test::XClient>(server.display());
    ASSERT_TRUE(client->ok());
    dir = desktop::test::TempDir();
  }

  void TearDown() override {
    child.Stop();
    EndWine();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Ends what runs in the prefix, wine's own services among them, with this
  // test's X server; the registry is then on disk for the next start.
  void EndWine() {
    desktop::test::RunTool({"env", "WINEPREFIX=" + prefix_, MASK13_WINESERVER, "-k"}, server.display(), 20);
    desktop::test::RunTool({"env", "WINEPREFIX=" + prefix_, MASK13_WINESERVER, "-w"}, server.display(), 20);
  }

  std::vector<std::string> Environment() const {
    return {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all", "DISPLAY=" + server.display(), "WAYLAND_DISPLAY"};
  }

  // Starts NAME.exe or NAME.scr (`file`) under wine in the test's folder,
  // standard output and error to files there.
  void Start(const std::string& file, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {"env", "-C", dir, MASK13_WINE, std::string(MASK13_WINDOWS_DIR) + "/" + file};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(child.Start(argv, Environment(), dir + "/out", dir + "/err"));
  }

  // Waits up to `seconds` for the window titled `title` (the program's
  // name), then for the effect in it.
  void WaitForWindow(const std::string& title, double seconds = 30) {
    program = title;
    const double deadline = desktop::test::Seconds() + seconds;
    while (!(window = client->FindShown(title)) && desktop::test::Seconds() < deadline && child.Running())
      usleep(50'000);
    if (!window) {
      const bool ended = !child.Running();
      FAIL() << title << " showed no window" << (ended ? ", and ended with status " + std::to_string(child.WaitExit(1)) : "")
             << "; standard error: " << desktop::test::ReadFile(dir + "/err")
             << "; standard output: " << desktop::test::ReadFile(dir + "/out");
    }
    while (Seen().agreeing < 0.5 && desktop::test::Seconds() < deadline) usleep(100'000);
  }

  // What the window shows now, as the nearest of the program's frames.
  desktop::test::Match Seen() {
    std::optional<desktop::test::Image> shot = client->Grab(window);
    return shot ? desktop::test::Identify(*shot, desktop::test::ReferenceOf(program)) : desktop::test::Match{};
  }

  // Types `keys` into the window, as xdotool names them.
  void Keys(std::vector<std::string> keys) {
    ASSERT_EQ(desktop::test::RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}, server.display()),
              0);
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "40"});
    ASSERT_EQ(desktop::test::RunTool(keys, server.display()), 0);
  }

  int screenW = 800, screenH = 600;  // the X server's screen, for a test to set before SetUp
  desktop::test::XServer server;
  std::unique_ptr<desktop::test::XClient> client;
  std::string dir, program;
  desktop::test::Child child;
  unsigned long window = 0;

 private:
  std::string prefix_;
};

}  // namespace mask13::windows::test
