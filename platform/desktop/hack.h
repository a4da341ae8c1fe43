// The programs as screensaver hacks: the effect drawn into an X window that
// someone else made and owns, the screensaver's or the desktop's root. The
// screensaver reads the keyboard and the mouse and ends the hack with a
// signal; the hack makes no window of its own and takes no keys.
#pragma once
#include <stdint.h>

#include <SDL.h>

#include <string>

namespace mask13::desktop {

// Where a hack draws, from the command line.
struct HackTarget {
  enum class Kind { kNone, kRoot, kWindowId };
  Kind kind = Kind::kNone;  // kNone: the program's own window
  uint32_t id = 0;          // kWindowId: the window named by --window-id
  bool given() const { return kind != Kind::kNone; }
};

// An X window id as XScreenSaver and xwininfo write it, decimal or 0x hex,
// such as 12582919 or 0xc00007; false for anything else and for what does
// not fit in an id's 32 bits.
bool ParseWindowId(const std::string& text, uint32_t& id);

// The window a hack draws into on the X display that SDL has opened:
// --root takes XSCREENSAVER_WINDOW when the screensaver sets it, otherwise
// the root window. False, with `problem` saying why, where the window named
// is not a window on this display.
bool FindHackWindow(const HackTarget& target, uint32_t& window, std::string& problem);

// From the window's adoption by SDL to its release: its size, exposures and
// destruction are watched. From FindHackWindow on, the X errors that a
// window gone under the hack brings are taken as its being gone, not as the
// end of the process.
void WatchHackWindow(SDL_Window* window, uint32_t xid);
// After SDL has let the window go and before SDL_Quit.
void UnwatchHackWindow();
// Whether the watched window is gone: destroyed (`event` is SDL's copy of
// the X event), or refused by the server as a window no longer there.
bool HackWindowDestroyed(const SDL_Event& event);
bool HackWindowGone();

// From before SDL's start: a connection to an X server that is lost ends the
// process with status 1 and the line "NAME: the connection to the X display
// :1 was lost", not Xlib's. Then, for the window drawn into, the program's
// own or a hack's, on an X display: its connection lost is noted, not the
// end of the process. XConnectionLost says whether it was, and of which
// display (":1").
void NoteLostXConnections(const char* name);
void WatchXConnection(SDL_Window* window);
bool XConnectionLost(std::string& display);

}  // namespace mask13::desktop
