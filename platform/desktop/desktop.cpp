#include "platform/desktop/desktop.h"

#include <string.h>

#include "platform/desktop/options.h"
#include "platform/files/files.h"
#include "platform/files/working_folder.h"
#include "platform/signals/signals.h"

namespace mask13::desktop {
namespace {

// The desktop under the windowed program: SDL's window or the hack's, the
// steady clock, the standard descriptors, the working directory.
class Host final : public windowed::Host {
 public:
  cli::WindowOptions Read(int argc, const char* const* argv) override {
    const Options options = ParseOptions(argc, argv);
    shape_ = options.shape;
    cli::WindowOptions read;
    read.action = options.action;
    read.shape = options.shape;
    read.problem = options.problem;
    return read;
  }
  std::string UsageLine(const char* name) override { return desktop::UsageLine(name); }
  std::string HelpText(const char* name) override { return desktop::HelpText(name); }
  std::string Write(int stream, const std::string& text) override {
    const int error = files::WriteAll(stream, text);
    return error ? strerror(error) : "";
  }
  void Start() override {
    // A closed standard output keeps its number taken, so that nothing the
    // window opens gets the exit text; the text then fails, and says so.
    files::HoldStandardDescriptors();
    signals::InstallEndSignals();
  }
  bool Foreign() const override { return shape_.hack.given(); }
  windowed::Window* Open(const char* name, std::string& problem) override {
    return window_.Open(name, shape_, problem) ? &window_ : nullptr;
  }
  windowed::Clock& clock() override { return clock_; }
  windowed::Folder& folder() override { return folder_; }

 private:
  WindowShape shape_;
  Window window_;
  windowed::SteadyClock clock_;
  files::WorkingFolder folder_;
};

}  // namespace

Outcome Run(const ProgramDesc& desc, const WindowShape& shape, windowed::FrameSaver* saver, pc::Faults faults) {
  Window window;
  std::string problem;
  if (!window.Open(desc.name, shape, problem)) {
    Outcome outcome;
    outcome.status = 1;
    outcome.err = windowed::CannotOpenLine(desc.name, problem, shape.hack.given()) + "\n";
    return outcome;
  }
  windowed::SteadyClock clock;
  return windowed::Run(desc, window, clock, saver, faults);
}

int Main(const ProgramDesc& desc, int argc, const char* const* argv) {
  Host host;
  return windowed::Main(desc, host, argc, argv);
}

}  // namespace mask13::desktop
