#include "platform/windows/program.h"

#include <windows.h>

#include "platform/cli/window_options.h"
#include "platform/pc/pc.h"
#include "platform/signals/signals.h"
#include "platform/windowed/program.h"
#include "platform/windows/clock.h"
#include "platform/windows/console.h"
#include "platform/windows/files.h"
#include "platform/windows/options.h"
#include "platform/windows/saver_options.h"
#include "platform/windows/text.h"
#include "platform/windows/window.h"

namespace mask13::windows {
namespace {

// The program's Windows: its window, its clock, its console, its folder.
class Host final : public windowed::Host {
 public:
  cli::WindowOptions Read(int argc, const char* const* argv) override {
    const cli::WindowOptions options = cli::ReadWindowOptions(argc, argv);
    shape_ = options.shape;
    return options;
  }
  std::string UsageLine(const char* name) override { return windows::UsageLine(name); }
  std::string HelpText(const char* name) override { return windows::HelpText(name); }
  std::string Write(int stream, const std::string& text) override {
    return windows::Write(stream == 1 ? Stream::kOut : Stream::kErr, text);
  }
  void Start() override { signals::InstallEndSignals(); }
  bool Foreign() const override { return false; }
  windowed::Window* Open(const char* name, std::string& problem) override {
    return window_.Open(name, shape_, problem) ? &window_ : nullptr;
  }
  windowed::Clock& clock() override { return clock_; }
  windowed::Folder& folder() override { return folder_; }

 private:
  cli::WindowShape shape_;
  Window window_;
  QpcClock clock_;
  WorkingFolder folder_;
};

}  // namespace

int Main(const ProgramDesc& desc, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Host host;
  return windowed::Main(desc, host, int(argv.size()), argv.data());
}

int SaverMain(const ProgramDesc& desc, const std::vector<std::string>& args) {
  const SaverOptions options = ParseSaverOptions(args);
  const std::string name = desc.name;
  const std::string usage = "usage: " + name + ".scr [/s | /p HWND | /c[:HWND]]";
  Window window;
  std::string problem;
  bool opened = false;
  switch (options.action) {
    case SaverOptions::Action::kBadUsage:
      Write(Stream::kErr, name + ": " + options.problem + "; " + usage + "\n");
      return 2;
    case SaverOptions::Action::kConfigure: {
      // A box whose owner is not there would not be shown at all.
      if (options.window && !IsWindow(reinterpret_cast<HWND>(options.window))) {
        Write(Stream::kErr, name + ": /c " + std::to_string(options.window) + ": there is no such window\n");
        return 2;
      }
      const std::wstring text = Utf16(name + " has nothing to set: it shows the effect as the DOS program drew it, "
                                             "frame for frame, until a key is pressed or the mouse moves.\n\n"
                                             "The look of a VGA monitor, 400 scan lines, is on the command line: " +
                                      name + ".exe --crt.");
      MessageBoxW(reinterpret_cast<HWND>(options.window), text.c_str(), Utf16(name).c_str(),
                  MB_OK | MB_ICONINFORMATION);
      return 0;
    }
    case SaverOptions::Action::kPreview: {
      const HWND parent = reinterpret_cast<HWND>(options.window);
      if (!IsWindow(parent)) {
        Write(Stream::kErr, name + ": /p " + std::to_string(options.window) + ": there is no such window\n");
        return 2;
      }
      opened = window.OpenPreview(desc.name, parent, problem);
      break;
    }
    case SaverOptions::Action::kRun: opened = window.OpenSaver(desc.name, problem); break;
  }
  if (!opened) {
    Write(Stream::kErr, name + ": " + problem + "\n");
    return 1;
  }
  // A screensaver writes no credits and saves no frame.
  QpcClock clock;
  return windowed::Run(desc, window, clock).status;
}

}  // namespace mask13::windows
