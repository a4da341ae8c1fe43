#include "platform/headless/headless.h"

#include "engine/driver.h"
#include "platform/host/stand_in.h"

namespace mask13::headless {

RunResult Run(const ProgramDesc& program, int frames, const FrameSink& sink, host::Faults faults) {
  host::StandIn machine;
  machine.faults = faults;
  machine.PowerOn();
  RunResult result;
  if (StartProgram(program)) {
    const int wanted = frames < 1 ? 1 : frames;
    while (result.frames < wanted) {
      RunFrame(program);
      const bool more = !sink || sink(result.frames, host::Screen(), host::Dac());
      ++result.frames;
      if (!more) break;
    }
    EndProgram(program);
  }
  result.status = host::ExitStatus();
  result.out = machine.out;
  result.err = machine.err;
  result.finalMode = host::VideoMode();
  return result;
}

}  // namespace mask13::headless
