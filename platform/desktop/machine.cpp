#include "platform/desktop/machine.h"

#include "platform/desktop/signals.h"

namespace mask13::desktop {

void Machine::SetVideoMode(uint8_t mode) {
  link_.mode = mode;
  wake_();
}

bool Machine::KeyWaiting() {
  link_.frames.Publish(host::Screen(), host::Dac());
  wake_();
  // A closed window or an end signal counts as a keystroke that is waiting.
  return link_.keystrokes > 0 || link_.closeRequested || EndSignalled();
}

}  // namespace mask13::desktop
