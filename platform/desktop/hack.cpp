#include "platform/desktop/hack.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/cli/quoted.h"

namespace mask13::desktop {
namespace {

// The window being drawn into, and whether the server has said it is gone.
// Xlib's error handler is one for the whole process, so this is too.
uint32_t watched = 0;
Display* watching = nullptr;  // SDL's connection, while the window is watched
bool gone = false;
XErrorHandler previous = nullptr;

// A window that is destroyed under the hack (the screensaver unlocked, the
// preview closed) turns the requests still on their way into errors: about
// the window, or from SDL's own requests about where it lies, which name
// other ids. A hack asks about no window but the one it draws into and the
// root, so any such error means that the window is gone, and ends the run
// quietly, up to the end of the process. So does a bad GC: SDL makes its GC
// for the window at each new size, and frees it at the next; one made for a
// window already gone was never there to free. Once the window is gone,
// every error is about it, and none is reported. Any other error is Xlib's
// to report as always.
int OnXError(Display* display, XErrorEvent* error) {
  if (gone || error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadGC) {
    gone = true;
    return 0;
  }
  return previous ? previous(display, error) : 0;
}

void InstallErrorHandler() {
  if (!previous) previous = XSetErrorHandler(OnXError);
}

// The connection to the X server lost (the server ended, or the network
// between): Xlib would write its own line and end the process. It is noted
// instead; Xlib then answers every later call without the server, and the
// run ends as when the window is closed.
bool lost = false;
std::string lostName;
const char* program = "";        // the program's name, for its line
Display* goesOn = nullptr;       // the connection the run goes on without

int OnIOError(Display* display) {
  lost = true;
  lostName = cli::Quoted(DisplayString(display));
  // Any other connection (one still being opened, the look before SDL takes
  // a hack's window) ends the process, as Xlib does, with the program's line.
  if (display != goesOn) fprintf(stderr, "%s: the connection to the X display %s was lost\n", program, lostName.c_str());
  return 0;
}

void GoOnWithoutServer(Display*, void*) { lost = true; }

}  // namespace

bool ParseWindowId(const std::string& text, uint32_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t start = hex ? 2 : 0;
  if (text.size() == start) return false;
  uint64_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * (hex ? 16 : 10) + uint64_t(digit);
    if (value > 0xFFFFFFFFu) return false;
  }
  id = uint32_t(value);
  return true;
}

bool FindHackWindow(const HackTarget& target, uint32_t& window, std::string& problem) {
  // A connection of its own, for the look before SDL takes the window: SDL
  // would take any number as a window and its size from a failed request.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    problem = "the X display cannot be opened";
    return false;
  }
  InstallErrorHandler();
  std::string named;
  if (target.kind == HackTarget::Kind::kWindowId) {
    window = target.id;
    char hex[16];
    snprintf(hex, sizeof hex, "0x%x", unsigned(target.id));
    named = std::string("--window-id ") + hex;
  } else {
    const char* saver = getenv("XSCREENSAVER_WINDOW");
    if (saver && *saver) {
      if (!ParseWindowId(saver, window)) {
        problem = "XSCREENSAVER_WINDOW is not a window id: " + cli::InQuotes(saver);
        XCloseDisplay(display);
        return false;
      }
      named = std::string("XSCREENSAVER_WINDOW ") + saver;
    } else {
      window = uint32_t(DefaultRootWindow(display));
      named = "the root window";
    }
  }
  gone = false;
  XWindowAttributes attributes;
  const bool found = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 && !gone;
  XSync(display, False);
  gone = false;
  XCloseDisplay(display);
  if (!found) {
    problem = named + " names no window on this display";
    return false;
  }
  // An input-only window takes the pointer over others and shows nothing.
  if (attributes.c_class == InputOnly) {
    problem = named + " is an input-only window, which shows nothing";
    return false;
  }
  return true;
}

void WatchHackWindow(SDL_Window* window, uint32_t xid) {
  watched = xid;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL selects no events on a window it did not make. The size changes and
  // exposures come back through SDL as its window events, the destruction
  // only as the X event itself.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  watching = info.info.x11.display;
  XSelectInput(watching, xid, StructureNotifyMask | ExposureMask);
  XSync(watching, False);
}

void UnwatchHackWindow() {
  // The errors that SDL's last requests about a window gone bring (its GC
  // freed as SDL lets the window go) come back here, not after SDL_Quit has
  // given the errors back to Xlib's handler, which ends the process.
  if (watching) XSync(watching, False);
  watching = nullptr;
  watched = 0;
}

bool HackWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && watched && x.xdestroywindow.window == watched) gone = true;
  return gone;
}

bool HackWindowGone() { return gone; }

void NoteLostXConnections(const char* name) {
  program = name;
  XSetIOErrorHandler(OnIOError);
}

void WatchXConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  goesOn = info.info.x11.display;
  XSetIOErrorExitHandler(goesOn, GoOnWithoutServer, nullptr);
}

bool XConnectionLost(std::string& display) {
  if (lost) display = lostName;
  return lost;
}

}  // namespace mask13::desktop
