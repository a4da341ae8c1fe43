// A program in a real window on an X server of the test's own, and the means
// to tell which of its frames the window shows.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/xsession.h"

typedef struct _XDisplay Display;  // Xlib's, declared as Xlib declares it

namespace mask13::desktop::test {

// A program's frames as facecap renders them, in RGB, and its exit text.
struct Reference {
  std::vector<std::vector<uint8_t>> frames;  // one cycle, 320 x 200 x 3 each
  std::string exitText;
};
const Reference& ReferenceOf(const std::string& program);

// The PNG at `path` is a frame the user saved: stored as palette indices,
// and facecap's frame `frame` (its number in the run) of `program`.
void ExpectSavedFrame(const std::string& path, const std::string& program, int64_t frame);

// Which cycle frame a screenshot shows. The picture is taken to fill the
// window's largest centred 4:3 area; each of its 320 x 200 pixels is read at
// its centre, where the sharp scaling leaves its colour unblended.
struct Match {
  int frame = -1;
  double agreeing = 0;  // share of pixels within kTolerance of that frame
  double exact = 0;     // share of pixels of exactly that frame's colour (at a
                        // fractional scale, a pixel whose centre lies near an
                        // edge may show a sliver of its neighbour)
  double barsLit = 0;   // share of letterbox pixels that are not black
};
inline constexpr int kTolerance = 6;  // per 8-bit channel
Match Identify(const Image& shot, const Reference& ref);

// Which cycle frame a screenshot shows as the VGA monitor look (--crt)
// draws it: the frame whose model (tests/scan_lines_model.h) the whole
// window matches within 1 a channel, bars and all, or -1. `worst` is the
// largest difference of a channel from the frame that came nearest.
struct CrtMatch {
  int frame = -1;
  int worst = 255;
  int x = -1, y = -1;  // where the worst is
};
CrtMatch IdentifyCrt(const Image& shot, const Reference& ref);

struct Shot {
  double before, after;  // when the grab was asked for and when it came back
  Match match;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The X server's screen, for a test to set before SetUp.
  int screenW = 800, screenH = 600;

  // Starts a program (env as for Child::Start) and waits for its window.
  // `before` goes before the program on the command line (a tool that runs
  // it), `args` after it; standard output goes to `out`, or to a file of the
  // test's. It runs in the test's folder, `dir`.
  void Launch(const std::string& name, std::vector<std::string> env = {}, std::vector<std::string> before = {},
              std::optional<std::string> out = std::nullopt, std::vector<std::string> args = {});
  Shot Look();
  // Looks until the window shows the effect (at `agreeing`, the bars black)
  // or a loaded machine has had 30 s to draw it: the last look.
  Shot LookShown(double agreeing = 0.97);
  // `agreeing`: the share of frame pixels that must match; at less than two
  // window pixels a frame pixel, many a centre lies in a mixed pixel.
  void ExpectShowsTheEffect(const Shot& s, const std::string& what, double agreeing = 0.97);
  // Focuses the window and types the keys (xdotool names) one after another.
  void Keys(std::vector<std::string> keys);
  // The run ended as a keystroke ends it: status 0, the exit text alone on
  // standard output, nothing on standard error, the window gone.
  void ExpectCleanEnd(const std::string& how);
  // No window titled `name` is left, shown or not.
  bool WindowGone(const std::string& name);

  XServer server;
  std::unique_ptr<XClient> client;
  std::string dir, program;
  Child child;
  unsigned long window = 0;
};

// The built program `name`.
std::string ProgramPath(const std::string& name);
// An X window's id as --window-id takes it: 0x and hex digits.
std::string WindowIdText(unsigned long id);

// A window test with an Xlib connection of its own, for the windows a
// screensaver makes and the faults an X server can have.
class XWindowTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A plain white window of the test's own, shown, as a screensaver makes one.
  unsigned long MakeWindow(int w, int h);

  ::Display* x = nullptr;
};

}  // namespace mask13::desktop::test
