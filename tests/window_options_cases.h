// The window's command line that the desktop programs and the Windows
// programs both read (tests/desktop/options_test.cpp, tests/windows/unit_test.cpp):
// what each asks for, and the one clause that names what is wrong with a
// bad one. Each host holds its own reader to every case.
#pragma once
#include <string>
#include <vector>

#include "platform/cli/window_options.h"

namespace mask13::test {

struct WindowOptionsCase {
  std::vector<const char*> args;
  cli::WindowOptions::Action action;
  bool fullscreen;
  int width, height;
  std::string problem;
  bool crt = false;
};

inline const std::vector<WindowOptionsCase>& WindowOptionsCases() {
  using A = cli::WindowOptions::Action;
  static const std::vector<WindowOptionsCase> cases = {
      {{}, A::kRun, false, 0, 0, ""},
      {{"--fullscreen"}, A::kRun, true, 0, 0, ""},
      {{"--window", "960x720"}, A::kRun, false, 960, 720, ""},
      {{"--window=500x640"}, A::kRun, false, 500, 640, ""},
      {{"--window", "320x240"}, A::kRun, false, 320, 240, ""},
      {{"--window", "16384x16384"}, A::kRun, false, 16384, 16384, ""},
      {{"--window", "1280x400", "--fullscreen"}, A::kRun, true, 1280, 400, ""},
      {{"--window=320x240", "--fullscreen"}, A::kRun, true, 320, 240, ""},
      // --crt is a switch, at any place among the others.
      {{"--crt"}, A::kRun, false, 0, 0, "", true},
      {{"--fullscreen", "--crt", "--window", "1600x1200"}, A::kRun, true, 1600, 1200, "", true},
      {{"--crt", "--help"}, A::kHelp, false, 0, 0, ""},
      {{"--crt=yes"}, A::kBadUsage, false, 0, 0, "--crt takes no value, not 'yes'"},
      {{"--crt="}, A::kBadUsage, false, 0, 0, "--crt takes no value, not ''"},
      {{"--crt", "--crt"}, A::kBadUsage, false, 0, 0, "--crt given twice"},
      {{"--crt", "on"}, A::kBadUsage, false, 0, 0, "unexpected argument 'on' (the program reads no files)"},
      {{"--CRT"}, A::kBadUsage, false, 0, 0, "unknown option '--CRT'"},
      {{"--crt", "--window", "10x10"}, A::kBadUsage, false, 0, 0,
       "--window 10x10: the window can be from 320x240 to 16384x16384 pixels"},
      {{"--help"}, A::kHelp, false, 0, 0, ""},
      {{"-h"}, A::kHelp, false, 0, 0, ""},
      {{"--version"}, A::kVersion, false, 0, 0, ""},
      // --help anywhere, over anything else; then --version.
      {{"--window", "--help"}, A::kHelp, false, 0, 0, ""},
      {{"--bogus", "--help"}, A::kHelp, false, 0, 0, ""},
      {{"--version", "--help"}, A::kHelp, false, 0, 0, ""},
      {{"--fullscreen", "--version"}, A::kVersion, false, 0, 0, ""},
      {{"--fast"}, A::kBadUsage, false, 0, 0, "unknown option '--fast'"},
      {{"-f"}, A::kBadUsage, false, 0, 0, "unknown option '-f'"},
      {{"--Fullscreen"}, A::kBadUsage, false, 0, 0, "unknown option '--Fullscreen'"},
      {{"--fullscreen=yes"}, A::kBadUsage, false, 0, 0, "--fullscreen takes no value, not 'yes'"},
      {{"--windows", "960x720"}, A::kBadUsage, false, 0, 0, "unknown option '--windows'"},
      {{"picture.png"}, A::kBadUsage, false, 0, 0, "unexpected argument 'picture.png' (the program reads no files)"},
      {{"-"}, A::kBadUsage, false, 0, 0, "unexpected argument '-' (the program reads no files)"},
      {{"--window"}, A::kBadUsage, false, 0, 0, "--window needs a size WxH, such as 960x720"},
      {{"--window="}, A::kBadUsage, false, 0, 0, "--window needs a size WxH in pixels, such as 960x720, not ''"},
      {{"--window", "960"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '960'"},
      {{"--window", "960X720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '960X720'"},
      {{"--window", "960x"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '960x'"},
      {{"--window", "x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not 'x720'"},
      {{"--window", "960x720x3"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '960x720x3'"},
      {{"--window", "-960x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '-960x720'"},
      {{"--window", "+960x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '+960x720'"},
      {{"--window", "0960x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '0960x720'"},
      {{"--window", " 960x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not ' 960x720'"},
      {{"--window", "99999999999x720"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not '99999999999x720'"},
      {{"--window", "319x240"}, A::kBadUsage, false, 0, 0,
       "--window 319x240: the window can be from 320x240 to 16384x16384 pixels"},
      {{"--window", "320x239"}, A::kBadUsage, false, 0, 0,
       "--window 320x239: the window can be from 320x240 to 16384x16384 pixels"},
      {{"--window", "16385x720"}, A::kBadUsage, false, 0, 0,
       "--window 16385x720: the window can be from 320x240 to 16384x16384 pixels"},
      {{"--fullscreen", "--fullscreen"}, A::kBadUsage, false, 0, 0, "--fullscreen given twice"},
      {{"--window", "960x720", "--window=640x480"}, A::kBadUsage, false, 0, 0, "--window given twice"},
      // Control characters in what is quoted back are escaped, so that the
      // line stays one line and the terminal takes no sequence from it.
      {{"--fa\nst"}, A::kBadUsage, false, 0, 0, "unknown option $'--fa\\nst'"},
      {{"--fullscreen=\x7f"}, A::kBadUsage, false, 0, 0, "--fullscreen takes no value, not $'\\x7f'"},
      {{"clouds\r.txt"}, A::kBadUsage, false, 0, 0, "unexpected argument $'clouds\\r.txt' (the program reads no files)"},
      {{"--window", "9\x1b[2J"}, A::kBadUsage, false, 0, 0,
       "--window needs a size WxH in pixels, such as 960x720, not $'9\\x1b[2J'"},
      // The first fault of the line is the one reported.
      {{"--window", "10x10", "--fast"}, A::kBadUsage, false, 0, 0,
       "--window 10x10: the window can be from 320x240 to 16384x16384 pixels"},
  };
  return cases;
}

// The arguments as the case's label: " --window 960x720".
inline std::string Spelled(const std::vector<const char*>& args) {
  std::string what;
  for (const char* a : args) what += std::string(" ") + a;
  return what;
}

}  // namespace mask13::test
