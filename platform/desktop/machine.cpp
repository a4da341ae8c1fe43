#include "platform/desktop/machine.h"

#include "engine/platform.h"
#include "platform/desktop/signals.h"

namespace mask13::desktop {

void Machine::Run(const ProgramDesc& desc) {
  if (!StartProgram(desc)) return;
  // The key test comes after the frame is presented, so at least one whole
  // frame is shown.
  do {
    RunFrame(desc);
    display_.Present(host::Screen(), host::Dac());
  } while (!KeyWaiting());
  EndProgram(desc);
}

void Machine::SetVideoMode(uint8_t mode) {
  display_.Show(mode == kMode13h);
  // The switch to mode 13h shows the cleared screen until the first frame.
  if (mode == kMode13h) display_.Present(host::Screen(), host::Dac());
}

bool Machine::KeyWaiting() {
  display_.Poll(input_);
  return input_.keystrokes > 0 || input_.closeRequested || EndSignalled();
}

}  // namespace mask13::desktop
