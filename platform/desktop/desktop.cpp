#include "platform/desktop/desktop.h"

#include <stdio.h>

#include "platform/desktop/machine.h"
#include "platform/desktop/retrace.h"
#include "platform/desktop/signals.h"
#include "platform/desktop/window.h"

namespace mask13::desktop {
namespace {

struct TextConsole final : host::Console {
  std::string out, err;
  void Out(const std::string& utf8) override { out += utf8; }
  void Err(const std::string& utf8) override { err += utf8; }
};

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

Outcome Run(const ProgramDesc& desc, host::Faults faults) {
  Window window;
  std::string problem;
  if (!window.Open(desc.name, problem)) {
    Outcome outcome;
    outcome.status = 1;
    outcome.err = std::string(desc.name) + ": cannot open a window: " + OneLine(problem) +
                  "; facecap renders the effect without a display\n";
    return outcome;
  }
  SteadyClock clock;
  Machine machine(clock, window);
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

int Main(const ProgramDesc& desc) {
  InstallEndSignals();
  const Outcome outcome = Run(desc);
  fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
  fflush(stdout);
  fwrite(outcome.err.data(), 1, outcome.err.size(), stderr);
  return outcome.status;
}

}  // namespace mask13::desktop
