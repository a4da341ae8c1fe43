#include "tests/desktop/xsession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace mask13::desktop::test {
namespace {

Display* X(void* d) { return static_cast<Display*>(d); }

// Where a spawned process's standard streams go (nullptr: the test's own), and
// one more descriptor to hand over as descriptor 3.
struct Streams {
  const char* in = nullptr;
  const char* out = nullptr;
  const char* err = nullptr;
  int fd3 = -1;
  bool closeOut = false;  // standard output closed instead
};

// fork and exec with an environment built from the test's own. The child is
// killed with the test process, so a test that dies leaves nothing running.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const Streams& streams) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.push_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(vars, [&](const std::string& v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) vars.push_back(change);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  auto redirect = [](const char* path, int fd, int flags) {
    if (!path) return;
    const int opened = open(path, flags, 0644);
    if (opened < 0 || dup2(opened, fd) < 0) _exit(127);
    close(opened);
  };
  if (streams.fd3 >= 0 && dup2(streams.fd3, 3) < 0) _exit(127);
  redirect(streams.in, 0, O_RDONLY);
  redirect(streams.out, 1, O_WRONLY | O_CREAT | O_TRUNC);
  if (streams.closeOut) close(1);
  redirect(streams.err, 2, O_WRONLY | O_CREAT | O_TRUNC);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

bool OnPath(const std::string& tool) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool XServer::Start(std::string& problem, int w, int h, int depth) {
  if (!OnPath("Xvfb")) {
    problem = "Xvfb is not installed (scripts/setup.sh installs it): the window tests cannot run";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    problem = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // Xvfb picks a free display number itself and writes it to the pipe.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth), "-nolisten", "tcp", "-noreset"}, {},
               {"/dev/null", "/dev/null", "/dev/null", fds[1]});
  close(fds[1]);
  std::string number;
  const double deadline = Seconds() + 20;
  while (number.find('\n') == std::string::npos && Seconds() < deadline) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, size_t(n));
  }
  close(fds[0]);
  if (pid_ < 0 || number.find('\n') == std::string::npos) {
    problem = "Xvfb did not start";
    return false;
  }
  number.resize(number.find('\n'));
  display_ = ':' + number;
  return true;
}

namespace {
// A window can vanish between the listing of the root's children and a question
// about it, while a program opens or closes its window. Xlib's default handler
// would end the test process on that BadWindow; the call simply fails instead.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

XClient::XClient(const std::string& display) {
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
  if (display_) XCloseDisplay(X(display_));
}

unsigned long XClient::Find(const std::string& name, bool shownOnly) {
  Display* d = X(display_);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (!XFetchName(d, children[i], &title) || !title) continue;
    XWindowAttributes a;
    if (name == title && XGetWindowAttributes(d, children[i], &a) && (!shownOnly || a.map_state == IsViewable))
      found = children[i];
    XFree(title);
  }
  if (children) XFree(children);
  return found;
}

unsigned long XClient::FindShown(const std::string& name) { return Find(name, true); }
unsigned long XClient::FindAny(const std::string& name) { return Find(name, false); }

unsigned long XClient::Root() { return DefaultRootWindow(X(display_)); }

bool XClient::Size(unsigned long window, int& w, int& h) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(X(display_), window, &a)) return false;
  w = a.width;
  h = a.height;
  return true;
}

std::optional<Image> XClient::Grab(unsigned long window) {
  int w = 0, h = 0;
  if (!Size(window, w, h)) return std::nullopt;
  XImage* shot = XGetImage(X(display_), window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!shot) return std::nullopt;
  Image image;
  image.w = w;
  image.h = h;
  image.rgb.resize(size_t(w) * h * 3);
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return uint8_t((pixel >> shift) & 0xFF);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(shot, x, y);
      uint8_t* out = &image.rgb[(size_t(y) * w + x) * 3];
      out[0] = channel(p, shot->red_mask);
      out[1] = channel(p, shot->green_mask);
      out[2] = channel(p, shot->blue_mask);
    }
  XDestroyImage(shot);
  return image;
}

bool XClient::Cover(unsigned long window) {
  Display* d = X(display_);
  XWindowAttributes a;
  Window child;
  int x = 0, y = 0;
  if (!XGetWindowAttributes(d, window, &a) ||
      !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
    return false;
  XSetWindowAttributes set = {};
  set.override_redirect = True;
  set.background_pixel = WhitePixel(d, DefaultScreen(d));
  const Window cover = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(a.width), unsigned(a.height), 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &set);
  XMapRaised(d, cover);
  XSync(d, False);  // mapped and painted white over the program's window
  XDestroyWindow(d, cover);
  XSync(d, False);
  return true;
}

void XClient::RequestClose(unsigned long window) {
  Display* d = X(display_);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XFlush(d);
}

void XClient::WatchRoot() {
  Display* d = X(display_);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
}

std::vector<bool> XClient::FullscreenRequests(unsigned long window) {
  Display* d = X(display_);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  XSync(d, False);
  std::vector<bool> requests;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != ClientMessage || e.xclient.window != window || e.xclient.message_type != state) continue;
    if (Atom(e.xclient.data.l[1]) != fullscreen && Atom(e.xclient.data.l[2]) != fullscreen) continue;
    requests.push_back(e.xclient.data.l[0] == 1);  // 1: add the state, 0: remove it
  }
  return requests;
}

int XClient::WindowsMade() {
  Display* d = X(display_);
  XSync(d, False);
  int made = 0;
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    made += e.type == CreateNotify;
  }
  return made;
}

bool Child::Start(const std::string& path, const std::vector<std::string>& env, const std::string& outPath,
                  const std::string& errPath) {
  return Start(std::vector<std::string>{path}, env, outPath, errPath);
}

bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& outPath, const std::string& errPath) {
  Stop();
  Streams streams = {"/dev/null", outPath.c_str(), errPath.c_str()};
  if (outPath == kClosed) {
    streams.out = nullptr;
    streams.closeOut = true;
  }
  pid_ = Spawn(argv, env, streams);
  return pid_ > 0;
}

void Child::Stop() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  reaped_ = false;
  status_ = 0;
}

int Child::WaitExit(double seconds) {
  const double deadline = Seconds() + seconds;
  while (!reaped_) {
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      break;
    }
    if (Seconds() > deadline) return -1;
    usleep(10'000);
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
}

bool Child::Running() { return WaitExit(0) == -1; }

void Child::Signal(int signo) {
  if (!reaped_) kill(pid_, signo);
}

int RunTool(const std::vector<std::string>& argv, const std::string& display, double seconds) {
  const pid_t pid = Spawn(argv, {"DISPLAY=" + display}, {"/dev/null", "/dev/null"});
  if (pid < 0) return -1;
  const double deadline = Seconds() + seconds;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Seconds() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    usleep(5'000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempDir() {
  char pattern[] = "/tmp/mask13-desktop-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}

}  // namespace mask13::desktop::test
