// The null machine: no window, a retrace that is over as soon as it is asked
// about, and a keyboard that stays empty until the wanted number of frames
// has been shown. Used by the capture tool, the tests and the benchmarks.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

#include "engine/driver.h"
#include "host/host.h"

namespace mask13::headless {

// Called at every key test, that is once per frame after the frame is shown,
// with the frame's number (0 for the first) and the machine's screen and DAC.
using FrameSink = std::function<void(int frame, const uint8_t* screen, const uint8_t* dac)>;

struct RunResult {
  int frames = 0;        // frames shown
  uint8_t status = 0;    // the termination's exit status
  std::string out;       // standard output (UTF-8)
  std::string err;       // standard error
  uint8_t finalMode = 0; // video mode at termination
};

// Runs the program through its own start-up and frame loop until `frames`
// frames have been shown (at least one: the key test comes after the first),
// then through its shut-down.
RunResult Run(const ProgramDesc& program, int frames, const FrameSink& sink = {},
              host::Faults faults = {});

}  // namespace mask13::headless
