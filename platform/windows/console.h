// The standard streams of a Windows program that has no console of its own
// (it is built for the GUI subsystem, so a double click opens none). What it
// writes goes where it was started: into the file or pipe that the shell
// redirected the stream to, or else into the console of the shell that
// started it, cmd or PowerShell. Started from Explorer, it goes nowhere.
#pragma once
#include <string>
#include <vector>

namespace mask13::windows {

enum class Stream { kOut, kErr };

// Host text (UTF-8, lines ending in LF) as Windows text: lines end in CR LF.
std::string WindowsText(const std::string& utf8);

// Writes `utf8` (host text) to the stream: to a console as its characters,
// whatever the console's code page; to a file or pipe as UTF-8 with CR LF.
// "" once it is written, or where there is nowhere to write; otherwise what
// stopped it.
std::string Write(Stream stream, const std::string& utf8);

// The program's command line as UTF-8 arguments, argv[0] first.
std::vector<std::string> Arguments();

}  // namespace mask13::windows
