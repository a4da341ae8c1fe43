#include "platform/desktop/desktop.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/desktop/machine.h"
#include "platform/desktop/options.h"
#include "platform/desktop/retrace.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/signals.h"
#include "platform/desktop/window.h"

namespace mask13::desktop {
namespace {

struct TextConsole final : host::Console {
  std::string out, err;
  void Out(const std::string& utf8) override { out += utf8; }
  void Err(const std::string& utf8) override { err += utf8; }
};

// Writes all of `text` to descriptor fd; 0, or the error that stopped it.
int WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += size_t(n);
  }
  return 0;
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

Outcome Run(const ProgramDesc& desc, const WindowShape& shape, FrameSaver* saver, host::Faults faults) {
  Window window;
  std::string problem;
  if (!window.Open(desc.name, shape, problem)) {
    Outcome outcome;
    outcome.status = 1;
    outcome.err = shape.hack.given()
                      ? std::string(desc.name) + ": cannot draw as a hack: " + OneLine(problem) + "\n"
                      : std::string(desc.name) + ": cannot open a window: " + OneLine(problem) +
                            "; facecap renders the effect without a display\n";
    return outcome;
  }
  SteadyClock clock;
  Machine machine(clock, window, saver);
  TextConsole console;
  host::Reset(&machine, &console, faults);
  machine.Run(desc);
  window.Close();
  Outcome outcome;
  outcome.status = host::ExitStatus();
  outcome.out = std::move(console.out);
  outcome.err = std::move(console.err);
  return outcome;
}

int Main(const ProgramDesc& desc, int argc, const char* const* argv) {
  const Options options = ParseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::kHelp: return WriteAll(1, HelpText(desc.name)) ? 1 : 0;
    case Options::Action::kVersion: return WriteAll(1, VersionLine(desc.name) + "\n") ? 1 : 0;
    case Options::Action::kBadUsage:
      WriteAll(2, std::string(desc.name) + ": " + options.problem + "; " + UsageLine(desc.name) + "\n");
      return 2;
    case Options::Action::kRun: break;
  }
  // A standard stream that was closed keeps its number, held by /dev/null,
  // so that nothing the program opens takes it and gets the exit text.
  const bool outClosed = fcntl(1, F_GETFD) < 0 && errno == EBADF;
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (held >= 0 && held != fd) close(held);  // the lowest free number is fd itself
    }
  InstallEndSignals();
  // Each saved frame is told at once, not with the exit text.
  ScreenshotSaver saver(desc.name, [](const std::string& line) { WriteAll(2, line + "\n"); });
  Outcome outcome = Run(desc, options.shape, options.shape.hack.given() ? nullptr : &saver);
  // A screensaver keeps what its hacks print in its log: a hack's credits
  // would fill it at every unlock.
  if (options.shape.hack.given()) outcome.out.clear();
  int status = outcome.status;
  std::string err = outcome.err;
  if (!outcome.out.empty()) {
    const int error = outClosed ? EBADF : WriteAll(1, outcome.out);
    if (error) {
      err += std::string(desc.name) + ": cannot write the exit text to standard output: " + strerror(error) + "\n";
      status = 1;
    }
  }
  WriteAll(2, err);
  return status;
}

}  // namespace mask13::desktop
