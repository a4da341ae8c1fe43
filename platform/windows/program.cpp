#include "platform/windows/program.h"

#include <windows.h>

#include "platform/cli/command_line.h"
#include "platform/desktop/frame_loop.h"
#include "platform/host/host_text.h"
#include "platform/pc/pc.h"
#include "platform/signals/signals.h"
#include "platform/windows/clock.h"
#include "platform/windows/console.h"
#include "platform/windows/options.h"
#include "platform/windows/screenshot.h"
#include "platform/windows/text.h"
#include "platform/windows/window.h"

namespace mask13::windows {
namespace {

// What the program wrote, as host text.
struct Text {
  std::string out, err;
};

// One run of the program in `window`, opened and not yet shown: the
// start-up, the frames, the shut-down. The text is taken once the window
// has gone, to be written as the exit text follows the return to text mode.
Text Run(const ProgramDesc& desc, Window& window, desktop::FrameSaver* saver) {
  QpcClock clock;
  desktop::FrameLoop loop(clock, window, saver);
  pc::PowerOn(loop);
  loop.Run(desc);
  window.Close();
  Text text;
  text.out = host::HostText(pc::Text(), pc::TextLength());
  if (*pc::ErrorLine()) text.err = std::string(pc::ErrorLine()) + "\n";
  return text;
}

}  // namespace

int Main(const ProgramDesc& desc, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const cli::WindowOptions options = cli::ReadWindowOptions(int(argv.size()), argv.data());
  using Action = cli::WindowOptions::Action;
  switch (options.action) {
    case Action::kHelp: return Write(Stream::kOut, HelpText(desc.name)).empty() ? 0 : 1;
    case Action::kVersion:
      return Write(Stream::kOut, cli::VersionLine(desc.name) + "\n").empty() ? 0 : 1;
    case Action::kBadUsage:
      Write(Stream::kErr, std::string(desc.name) + ": " + options.problem + "; " + UsageLine(desc.name) + "\n");
      return 2;
    case Action::kRun: break;
  }
  signals::InstallEndSignals();
  Window window;
  std::string problem;
  if (!window.Open(desc.name, options.shape, problem)) {
    Write(Stream::kErr, std::string(desc.name) + ": " + problem + "\n");
    return 1;
  }
  // Each saved frame is told at once, not with the exit text.
  ScreenshotSaver saver(desc.name, [](const std::string& line) { Write(Stream::kErr, line + "\n"); });
  const Text text = Run(desc, window, &saver);
  int status = pc::ExitStatus();
  std::string err = text.err;
  const std::string failed = Write(Stream::kOut, text.out);
  if (!failed.empty()) {
    err += std::string(desc.name) + ": cannot write the exit text to standard output: " + failed + "\n";
    status = 1;
  }
  Write(Stream::kErr, err);
  return status;
}

int SaverMain(const ProgramDesc& desc, const std::vector<std::string>& args) {
  const SaverOptions options = ParseSaverOptions(args);
  const std::string name = desc.name;
  const std::string usage = "usage: " + name + ".scr [/s | /p HWND | /c[:HWND]]";
  Window window;
  std::string problem;
  switch (options.action) {
    case SaverOptions::Action::kBadUsage:
      Write(Stream::kErr, name + ": " + options.problem + "; " + usage + "\n");
      return 2;
    case SaverOptions::Action::kConfigure: {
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
      if (!window.OpenPreview(desc.name, parent, problem)) break;
      Run(desc, window, nullptr);  // a screensaver writes no credits
      return pc::ExitStatus();
    }
    case SaverOptions::Action::kRun:
      if (!window.OpenSaver(desc.name, problem)) break;
      Run(desc, window, nullptr);
      return pc::ExitStatus();
  }
  Write(Stream::kErr, name + ": " + problem + "\n");
  return 1;
}

}  // namespace mask13::windows
