/*
 * Runs a program on a private X server and decides from screen grabs which frame of its cycle the
 * window shows. SetUp starts the server, connects a client and makes a scratch folder; Launch then
 * starts the program and leaves its window id in `window`, which Look and Keys work on. Look
 * passes a grab to Identify, which compares it with frames rendered headless by ReferenceOf, and
 * the Expect functions judge the outcome. `program` picks the reference, so it must be set before
 * Look, as Launch does.
 */
#include "programs/programs.h"
#include "tests/desktop/window_fixture.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <map>

#include "platform/headless/headless.h"
#include "tests/scan_lines_model.h"
#include "tools/facecap/capture.h"

namespace mask13::desktop::test {

std::string ProgramPath(const std::string& name) { return std::string(MASK13_BIN_DIR) + "/" + name; }

// 4194305 gives "0x400001"; 32 bytes hold the prefix, 16 digits and the terminator.
std::string WindowIdText(unsigned long id) {
  char text[32];
  snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// Renders a program's cycle at the first request and keeps it for the process, so a timed test can
// call this early to keep the rendering out of its measurements. The name must be one FindProgram
// knows, since its result is dereferenced.
const Reference& ReferenceOf(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Reference>> made;
  std::unique_ptr<Reference>& ref = made[name];
  if (!ref) {
    ref = std::make_unique<Reference>();
    const headless::RunResult r = headless::Run(
        *FindProgram(name.c_str()), kCycleFrames, [&](int, const uint8_t* screen, const uint8_t* dac) {
          ref->frames.emplace_back(kFrameBytes * 3);
          capture::ToRgb(screen, dac, ref->frames.back().data());
          return true;
        });
    ref->exitText = r.out;
  }
  return *ref;
}

void ExpectSavedFrame(const std::string& path, const std::string& program, int64_t frame) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << ": " << image.message;
  // Checked before the next line replaces the file's own format with the one wanted for decoding.
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << path << " is not stored as palette indices";
  image.format = PNG_FORMAT_RGB;
  const bool framed = image.width == kFrameWidth && image.height == kFrameHeight;
  // A picture of another size gets no buffer and skips the decoding, so the size check also guards
  // the read.
  std::vector<uint8_t> rgb(framed ? PNG_IMAGE_SIZE(image) : 0);
  const bool read = framed && png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  // Comes before the assertion, which returns on failure and would leave the reader's memory held
  // when decoding was skipped.
  png_image_free(&image);
  ASSERT_TRUE(read) << path << " is not a " << kFrameWidth << " x " << kFrameHeight << " picture";
  // The run's number wraps into the 360-frame cycle: saved frame 725 is compared with frame 5.
  EXPECT_TRUE(rgb == ReferenceOf(program).frames[size_t(frame % kCycleFrames)])
      << path << " is not facecap's frame " << frame % kCycleFrames;
}

Match Identify(const Image& shot, const Reference& ref) {
  // Full width is tried first, then full height if that is too tall: 780 x 400 would need 585
  // rows, so the picture becomes 533 x 400 with x0 = 123.
  int w = shot.w, h = shot.w * 3 / 4;
  if (h > shot.h) {
    h = shot.h;
    w = shot.h * 4 / 3;
  }
  const int x0 = (shot.w - w) / 2, y0 = (shot.h - h) / 2;
  std::vector<uint8_t> seen(kFrameBytes * 3);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      // The half steps to the pixel's centre: in a 640 x 480 window, frame rows 0 and 1 are read
      // at window rows 1 and 3 (1.2 and 3.6 cut down).
      const int sx = x0 + int((x + 0.5) * w / kFrameWidth), sy = y0 + int((y + 0.5) * h / kFrameHeight);
      memcpy(&seen[(y * kFrameWidth + x) * 3], shot.At(sx, sy), 3);
    }
  Match best;
  for (size_t k = 0; k < ref.frames.size(); ++k) {
    const uint8_t* f = ref.frames[k].data();
    int agree = 0, exact = 0;
    for (int i = 0; i < kFrameBytes; ++i) {
      const uint8_t *a = &seen[i * 3], *b = &f[i * 3];
      agree += abs(a[0] - b[0]) <= kTolerance && abs(a[1] - b[1]) <= kTolerance && abs(a[2] - b[2]) <= kTolerance;
      exact += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
    const double share = double(agree) / kFrameBytes;
    // Strictly greater, so the earliest of equally good frames wins, and frame stays -1 if no
    // pixel agrees with any.
    if (share > best.agreeing) best = {int(k), share, double(exact) / kFrameBytes, 0};
  }
  // The bars, from two pixels off the picture's edge, where no blending reaches.
  int bars = 0, lit = 0;
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x) {
      if (x >= x0 - 2 && x < x0 + w + 2 && y >= y0 - 2 && y < y0 + h + 2) continue;
      ++bars;
      const uint8_t* p = shot.At(x, y);
      lit += p[0] + p[1] + p[2] > 0;
    }
  // A window of exactly 4:3 has no bars and counts as black.
  best.barsLit = bars ? double(lit) / bars : 0;
  return best;
}

CrtMatch IdentifyCrt(const Image& shot, const Reference& ref) {
  const mask13::test::ScanLinesModel model(shot.w, shot.h);
  // The largest difference over every `step`-th pixel each way, giving up
  // above `enough`.
  auto worst = [&](const uint8_t* rgb, int step, int enough, CrtMatch& at) {
    // Stops at the first difference above `enough`, so a wrong frame costs few pixels; with 255
    // the scan covers all it was asked to.
    int most = 0;
    for (int y = step / 2; y < shot.h; y += step)
      for (int x = step / 2; x < shot.w; x += step) {
        uint8_t want[3];
        model.Pixel(rgb, x, y, want);
        const uint8_t* got = shot.At(x, y);
        for (int c = 0; c < 3; ++c)
          if (abs(got[c] - want[c]) > most) {
            most = abs(got[c] - want[c]);
            at.x = x;
            at.y = y;
            if (most > enough) return most;
          }
      }
    return most;
  };
  // A sparse look finds the frame, the whole window holds it.
  CrtMatch best;
  for (size_t k = 0; k < ref.frames.size(); ++k) {
    CrtMatch at;
    const int sparse = worst(ref.frames[k].data(), 7, 1, at);
    if (sparse > 1) {
      // A frame rejected by the sparse look is kept only as the nearest miss, with its place for
      // the failure message.
      if (sparse < best.worst && best.frame < 0) best = {-1, sparse, at.x, at.y};
      continue;
    }
    at.worst = worst(ref.frames[k].data(), 1, 255, at);
    // The sparse look can miss a fault between its samples, so only the full scan may name the
    // frame.
    at.frame = at.worst <= 1 ? int(k) : -1;
    if (at.frame >= 0 || at.worst < best.worst) best = at;
    if (at.frame >= 0) break;
  }
  return best;
}

void WindowTest::SetUp() {
  std::string problem;
  ASSERT_TRUE(server.Start(problem, screenW, screenH)) << problem;
  client = std::make_unique<XClient>(server.display());
  ASSERT_TRUE(client->ok()) << "cannot connect to " << server.display();
  dir = TempDir();
}

void WindowTest::TearDown() {
  // `dir` is still empty if SetUp failed before making it, and TearDown runs even then.
  if (!dir.empty()) std::filesystem::remove_all(dir);
}

void WindowTest::Launch(const std::string& name, std::vector<std::string> env, std::vector<std::string> before,
                        std::optional<std::string> out, std::vector<std::string> args) {
  program = name;
  window = 0;
  env.push_back("DISPLAY=" + server.display());
  // The command becomes env -C dir, the tool if any, the program, then its arguments. env replaces
  // itself with what it runs, so it adds no process between `child` and the program.
  before.insert(before.begin(), {"env", "-C", dir});
  before.push_back(ProgramPath(name));
  before.insert(before.end(), args.begin(), args.end());
  ASSERT_TRUE(child.Start(before, env, out.value_or(dir + "/out"), dir + "/err"));
  const double deadline = Seconds() + 60;  // a loaded machine
  while (!(window = client->FindShown(name)) && Seconds() < deadline && child.Running()) usleep(20'000);
  ASSERT_NE(window, 0ul) << name << " showed no window; standard error: " << ReadFile(dir + "/err");
  // The first frames. A renderer that needs a window of another kind (SDL's
  // OpenGL path) makes a new one and drops the first: the shown one counts.
  for (int look = 0; look < 10; ++look) {
    // Ends once a look finds the same window as before, or after ten looks, about 1.2 s; a moment
    // with no window shown keeps the last id.
    usleep(look ? 100'000 : 300'000);
    const unsigned long shown = client->FindShown(name);
    if (shown == window) break;
    if (shown) window = shown;
  }
}

Shot WindowTest::Look() {
  Shot s;
  s.before = Seconds();
  std::optional<Image> image = client->Grab(window);
  s.after = Seconds();
  // Matching happens after the second clock reading, so its cost does not widen the interval. A
  // failed grab leaves the default match, which agrees with nothing.
  if (image) s.match = Identify(*image, ReferenceOf(program));
  return s;
}

Shot WindowTest::LookShown(double agreeing) {
  const double deadline = Seconds() + 30;
  Shot s = Look();
  while ((s.match.agreeing < agreeing || s.match.barsLit > 0.001) && Seconds() < deadline) {
    usleep(100'000);
    s = Look();
  }
  return s;
}

void WindowTest::ExpectShowsTheEffect(const Shot& s, const std::string& what, double agreeing) {
  EXPECT_GE(s.match.agreeing, agreeing) << program << ", " << what << ": best match frame " << s.match.frame;
  EXPECT_LE(s.match.barsLit, 0.001) << program << ", " << what << ": the letterbox is not black";
}

// xdotool types into whichever window has the focus, hence the focus call first.
void WindowTest::Keys(std::vector<std::string> keys) {
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}, server.display()), 0)
      << "xdotool failed (scripts/setup.sh installs it)";
  keys.insert(keys.begin(), {"xdotool", "key", "--delay", "40"});
  ASSERT_EQ(RunTool(keys, server.display()), 0);
}

bool WindowTest::WindowGone(const std::string& name) {
  // The server may handle the program's last requests a little after it ended.
  const double deadline = Seconds() + 20;
  while (client->FindAny(name) && Seconds() < deadline) usleep(20'000);
  return client->FindAny(name) == 0;
}

// Waits for the exit before reading the files, so the output is complete. It reads the default
// output file, so it does not suit a Launch given its own `out`. The window must be gone because a
// later Launch finds its window by title.
void WindowTest::ExpectCleanEnd(const std::string& how) {
  EXPECT_EQ(child.WaitExit(10), 0) << program << " after " << how;
  EXPECT_EQ(ReadFile(dir + "/out"), ReferenceOf(program).exitText) << program << " after " << how;
  EXPECT_EQ(ReadFile(dir + "/err"), "") << program << " after " << how;
  EXPECT_TRUE(WindowGone(program)) << program << " left its window after " << how;
}

void XWindowTest::SetUp() {
  WindowTest::SetUp();
  x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
}

void XWindowTest::TearDown() {
  // The program stops before the connection closes, since closing it destroys the windows
  // MakeWindow made, which the program may be drawing in.
  child.Stop();
  if (x) XCloseDisplay(x);
  WindowTest::TearDown();
}

unsigned long XWindowTest::MakeWindow(int w, int h) {
  const unsigned long made = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(w), unsigned(h), 0, 0,
                                                 WhitePixel(x, DefaultScreen(x)));
  XMapWindow(x, made);
  // Waits until the server has handled the requests, so another client can use the id at once.
  XSync(x, False);
  return made;
}

}  // namespace mask13::desktop::test
