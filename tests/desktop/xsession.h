// What the window tests need around a program: an X server of their own
// (Xvfb), the program as a child process with its output in files, and the
// X requests a user's desktop would make: find the window, look at it, close
// it. Keys go through xdotool, as a user's keyboard would.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace mask13::desktop::test {

double Seconds();  // monotonic, for timing the tests' own steps

// An Xvfb on a display number of its own: 800 x 600 in 24-bit colour unless
// a test asks for a larger screen or another depth.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();
  // False, with `problem` saying why, where Xvfb is missing or will not start.
  bool Start(std::string& problem, int w = 800, int h = 600, int depth = 24);
  const std::string& display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w x h x 3
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// A connection to the server, for looking at the program's window.
class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  bool ok() const { return display_ != nullptr; }
  // The top-level window titled `name` that is shown, or 0.
  unsigned long FindShown(const std::string& name);
  // Any top-level window titled `name`, shown or not, or 0.
  unsigned long FindAny(const std::string& name);
  bool Size(unsigned long window, int& w, int& h);
  // The screen's root window, which a hack with --root draws on.
  unsigned long Root();
  // The window's pixels as the server has them now.
  std::optional<Image> Grab(unsigned long window);
  // Lays a white window over `window`, as another program's would be, and
  // takes it away again: the server sends `window` an expose for what it
  // uncovers and, with no compositor, holds nothing of what it showed.
  bool Cover(unsigned long window);
  // What a window manager sends when the user clicks the close button.
  void RequestClose(unsigned long window);
  // From now on, note what windows ask a window manager about fullscreen.
  void WatchRoot();
  // The fullscreen requests `window` made since the last call, in order:
  // true to enter fullscreen, false to leave it.
  std::vector<bool> FullscreenRequests(unsigned long window);
  // How many top-level windows were made since the last call (or WatchRoot).
  int WindowsMade();

 private:
  unsigned long Find(const std::string& name, bool shownOnly);
  void* display_ = nullptr;
};

// A program run with its standard output and error going to files.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }
  // Kills the program if it still runs; the Child can then start another.
  void Stop();
  // `env` entries "NAME=value" replace or add to the test's environment;
  // "NAME" alone removes it. An `outPath` of kClosed starts the program with
  // its standard output closed.
  bool Start(const std::string& path, const std::vector<std::string>& env, const std::string& outPath,
             const std::string& errPath);
  // The same with arguments: argv[0] is the program.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outPath,
             const std::string& errPath);
  static constexpr const char* kClosed = "";
  // The exit status once it has ended within `seconds`; -1 if it did not,
  // -2 if it was ended by a signal.
  int WaitExit(double seconds);
  bool Running();
  void Signal(int signo);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Runs a tool to its end (at most `seconds`); its exit status, or -1.
int RunTool(const std::vector<std::string>& argv, const std::string& display, double seconds = 10);

std::string ReadFile(const std::string& path);
std::string TempDir();  // made fresh for each call

}  // namespace mask13::desktop::test
