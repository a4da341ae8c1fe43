#include "platform/windowed/program.h"

#include "platform/host/host_text.h"

namespace mask13::windowed {
namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

Outcome Run(const ProgramDesc& desc, Window& window, Clock& clock, FrameSaver* saver, pc::Faults faults) {
  FrameLoop loop(clock, window, saver);
  pc::PowerOn(loop, faults);
  loop.Run(desc);
  window.Close();
  Outcome outcome;
  outcome.status = pc::ExitStatus();
  outcome.out = host::HostText(pc::Text(), pc::TextLength());
  if (*pc::ErrorLine()) outcome.err = std::string(pc::ErrorLine()) + "\n";
  // The run ended as when the window is closed, and says why.
  const std::string lost = window.Lost();
  if (!lost.empty()) {
    outcome.err += std::string(desc.name) + ": " + lost + "\n";
    outcome.status = 1;
  }
  return outcome;
}

std::string CannotOpenLine(const char* name, const std::string& problem, bool foreign) {
  return foreign ? std::string(name) + ": cannot draw as a hack: " + OneLine(problem)
                 : std::string(name) + ": cannot open a window: " + OneLine(problem) +
                       "; facecap renders the effect without a display";
}

int Main(const ProgramDesc& desc, Host& host, int argc, const char* const* argv) {
  const cli::WindowOptions options = host.Read(argc, argv);
  using Action = cli::WindowOptions::Action;
  switch (options.action) {
    case Action::kHelp: return host.Write(1, host.HelpText(desc.name)).empty() ? 0 : 1;
    case Action::kVersion: return host.Write(1, cli::VersionLine(desc.name) + "\n").empty() ? 0 : 1;
    case Action::kBadUsage:
      host.Write(2, std::string(desc.name) + ": " + options.problem + "; " + host.UsageLine(desc.name) + "\n");
      return 2;
    case Action::kRun: break;
  }
  host.Start();
  const bool foreign = host.Foreign();
  std::string problem;
  Window* window = host.Open(desc.name, problem);
  if (!window) {
    host.Write(2, CannotOpenLine(desc.name, problem, foreign) + "\n");
    return 1;
  }
  // Each saved frame is told at once, not with the exit text.
  ScreenshotSaver saver(desc.name, host.folder(), [&](const std::string& line) { host.Write(2, line + "\n"); });
  Outcome outcome = Run(desc, *window, host.clock(), foreign ? nullptr : &saver);
  // A screensaver keeps what its hacks print in its log: a hack's credits
  // would fill it at every unlock.
  if (foreign) outcome.out.clear();
  if (!outcome.out.empty()) {
    const std::string failed = host.Write(1, outcome.out);
    if (!failed.empty()) {
      outcome.err += std::string(desc.name) + ": cannot write the exit text to standard output: " + failed + "\n";
      outcome.status = 1;
    }
  }
  host.Write(2, outcome.err);
  return outcome.status;
}

}  // namespace mask13::windowed
