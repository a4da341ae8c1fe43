#include "platform/desktop/desktop.h"

#include <string.h>

#include "platform/cli/command_line.h"
#include "platform/desktop/frame_loop.h"
#include "platform/desktop/options.h"
#include "platform/desktop/retrace.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/window.h"
#include "platform/files/files.h"
#include "platform/signals/signals.h"
#include "platform/host/host_text.h"

namespace mask13::desktop {
namespace {


std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

Outcome Run(const ProgramDesc& desc, const WindowShape& shape, FrameSaver* saver, pc::Faults faults) {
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
  FrameLoop loop(clock, window, saver);
  pc::PowerOn(loop, faults);
  loop.Run(desc);
  const std::string lost = window.lostDisplay();
  window.Close();
  Outcome outcome;
  outcome.status = pc::ExitStatus();
  outcome.out = host::HostText(pc::Text(), pc::TextLength());
  if (*pc::ErrorLine()) outcome.err = std::string(pc::ErrorLine()) + "\n";
  // The run ended as when the window is closed, and says why.
  if (!lost.empty()) {
    outcome.err += std::string(desc.name) + ": the connection to the X display " + lost + " was lost\n";
    outcome.status = 1;
  }
  return outcome;
}

int Main(const ProgramDesc& desc, int argc, const char* const* argv) {
  const Options options = ParseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::kHelp: return files::WriteAll(1, HelpText(desc.name)) ? 1 : 0;
    case Options::Action::kVersion: return files::WriteAll(1, cli::VersionLine(desc.name) + "\n") ? 1 : 0;
    case Options::Action::kBadUsage:
      files::WriteAll(2, std::string(desc.name) + ": " + options.problem + "; " + UsageLine(desc.name) + "\n");
      return 2;
    case Options::Action::kRun: break;
  }
  // A closed standard output keeps its number taken, so that nothing the
  // window opens gets the exit text; the text then fails, and says so.
  files::HoldStandardDescriptors();
  signals::InstallEndSignals();
  // Each saved frame is told at once, not with the exit text.
  ScreenshotSaver saver(desc.name, [](const std::string& line) { files::WriteAll(2, line + "\n"); });
  Outcome outcome = Run(desc, options.shape, options.shape.hack.given() ? nullptr : &saver);
  // A screensaver keeps what its hacks print in its log: a hack's credits
  // would fill it at every unlock.
  if (options.shape.hack.given()) outcome.out.clear();
  int status = outcome.status;
  std::string err = outcome.err;
  if (!outcome.out.empty()) {
    const int error = files::WriteAll(1, outcome.out);
    if (error) {
      err += std::string(desc.name) + ": cannot write the exit text to standard output: " + strerror(error) + "\n";
      status = 1;
    }
  }
  files::WriteAll(2, err);
  return status;
}

}  // namespace mask13::desktop
