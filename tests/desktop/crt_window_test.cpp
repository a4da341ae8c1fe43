// The VGA monitor look (--crt) in real windows under Xvfb: the program's
// own window and a hack's, each at two sizes, held to the model of the look
// computed from facecap's frames; saved frames stay plain; a picture too
// short for the lines is sharp and said so once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/desktop/window_fixture.h"

// Last: Xlib defines None, which gtest uses as a name.
#include <X11/Xlib.h>

namespace mask13::desktop::test {
namespace {

class CrtWindowTest : public WindowTest {
 protected:
  // Room for a window of 1600 x 1200 on the screen.
  CrtWindowTest() {
    screenW = 1700;
    screenH = 1300;
  }

  void TearDown() override {
    child.Stop();
    WindowTest::TearDown();
  }

  // Looks at the window until it shows a frame of the look whole (a look
  // may come between two presents, or before the first); after 10 s, the
  // nearest the last look came.
  CrtMatch LookForTheLines() {
    CrtMatch m;
    const double deadline = Seconds() + 10;
    do {
      std::optional<Image> image = client->Grab(window);
      if (image) m = IdentifyCrt(*image, ReferenceOf(program));
    } while (m.frame < 0 && Seconds() < deadline && (usleep(100'000), true));
    return m;
  }

  // A look once the window shows the sharp look whole; after 10 s, the last.
  Shot LookForTheSharpPicture() {
    const double deadline = Seconds() + 10;
    Shot s = Look();
    while ((s.match.agreeing < 0.97 || s.match.barsLit > 0.001) && Seconds() < deadline) {
      usleep(100'000);
      s = Look();
    }
    return s;
  }
};

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Each window shows the look to within 1 a channel at 2.4 and at 3 rows a
// line; F12 then saves the plain frame, facecap's, and a key ends the run
// as always.
TEST_F(CrtWindowTest, TheWindowShowsTheScanLinesAndSavesThePlainFrame) {
  for (const auto& [name, w, h] : {std::tuple{"envface", 1280, 960}, std::tuple{"depthface", 1600, 1200}}) {
    const std::string what = std::string(name) + " --crt --window " + Size(w, h);
    ASSERT_NO_FATAL_FAILURE(Launch(name, {}, {}, std::nullopt, {"--crt", "--window", Size(w, h)}));
    const CrtMatch m = LookForTheLines();
    EXPECT_GE(m.frame, 0) << what << ": off by " << m.worst << " at " << m.x << "," << m.y;
    Keys({"F12"});
    usleep(300'000);
    Keys({"Escape"});
    EXPECT_EQ(child.WaitExit(10), 0) << what;
    EXPECT_EQ(ReadFile(dir + "/out"), ReferenceOf(name).exitText) << what;
    const std::string err = ReadFile(dir + "/err");
    std::smatch saved;
    ASSERT_TRUE(std::regex_match(err, saved, std::regex(std::string(name) + ": saved frame ([0-9]+) as ([^\n]*)\n")))
        << what << ": " << err;
    ASSERT_NO_FATAL_FAILURE(ExpectSavedFrame(saved[2], name, std::stoll(saved[1])));
    std::filesystem::remove(saved[2].str());
  }
}

// Below 800 rows of picture the window shows the sharp look, and says so
// once on standard error however often it is drawn or resized.
TEST_F(CrtWindowTest, APictureTooShortForTheLinesIsSharpAndSaidOnce) {
  ASSERT_NO_FATAL_FAILURE(Launch("litface", {}, {}, std::nullopt, {"--crt", "--window", "960x720"}));
  ExpectShowsTheEffect(LookForTheSharpPicture(), "--crt at 960 x 720");
  ASSERT_EQ(RunTool({"xdotool", "windowsize", "--sync", std::to_string(window), "900", "700"}, server.display()), 0);
  ExpectShowsTheEffect(LookForTheSharpPicture(), "--crt resized to 900 x 700");
  Keys({"a"});
  EXPECT_EQ(child.WaitExit(10), 0);
  EXPECT_EQ(ReadFile(dir + "/out"), ReferenceOf("litface").exitText);
  EXPECT_EQ(ReadFile(dir + "/err"),
            "litface: --crt: the picture is 720 rows tall, and its 400 scan lines need at least 800: "
            "it is drawn sharp\n");
}

// As a hack, in a window of the test's own as a screensaver gives one, the
// look is the same; XScreenSaver's "VGA monitor look" adds --crt to --root.
TEST_F(CrtWindowTest, AHackDrawsTheScanLinesIntoTheWindowItIsGiven) {
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1600, 1200}}) {
    const std::string what = "litface --window-id, " + Size(w, h);
    window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(w), unsigned(h), 0, 0,
                                 WhitePixel(x, DefaultScreen(x)));
    XMapWindow(x, window);
    XSync(x, False);
    program = "litface";
    ASSERT_TRUE(child.Start({ProgramPath("litface"), "--window-id", std::to_string(window), "--crt"},
                            {"DISPLAY=" + server.display()}, dir + "/out", dir + "/err"));
    const CrtMatch m = LookForTheLines();
    EXPECT_GE(m.frame, 0) << what << ": off by " << m.worst << " at " << m.x << "," << m.y;
    XDestroyWindow(x, window);
    XSync(x, False);
    EXPECT_EQ(child.WaitExit(10), 0) << what;
    EXPECT_EQ(ReadFile(dir + "/out") + ReadFile(dir + "/err"), "") << what;
  }
  XCloseDisplay(x);
}

}  // namespace
}  // namespace mask13::desktop::test
