#include "platform/headless/headless.h"

#include "engine/driver.h"
#include "platform/host/scripted_devices.h"

namespace mask13::headless {

RunResult Run(const ProgramDesc& program, int frames, const FrameSink& sink, pc::Faults faults) {
  host::ScriptedDevices machine;
  machine.faults = faults;
  machine.PowerOn();
  RunResult result;
  if (StartProgram(program)) {
    const int wanted = frames < 1 ? 1 : frames;
    while (result.frames < wanted) {
      RunFrame(program);
      const bool more = !sink || sink(result.frames, pc::Screen(), pc::Dac());
      ++result.frames;
      if (!more) break;
    }
    EndProgram(program);
  }
  result.status = pc::ExitStatus();
  result.out = machine.out;
  result.err = machine.err;
  result.finalMode = pc::VideoMode();
  return result;
}

}  // namespace mask13::headless
