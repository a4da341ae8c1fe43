// The capture tool's way of running a program: the PC with scripted devices, the
// program stepped frame by frame through its own start-up, frame loop and
// shut-down, each frame handed on as soon as it is shown.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

#include "engine/program.h"
#include "platform/pc/pc.h"

namespace mask13::headless {

// Called once per frame after the frame is shown, with the frame's number
// (0 for the first) and the machine's screen and DAC. False ends the run after
// this frame, as a keystroke would.
using FrameSink = std::function<bool(int frame, const uint8_t* screen, const uint8_t* dac)>;

struct RunResult {
  int frames = 0;        // frames shown
  uint8_t status = 0;    // the termination's exit status
  std::string out;       // standard output (UTF-8)
  std::string err;       // standard error
  uint8_t finalMode = 0; // video mode at termination
};

// Runs the program until `frames` frames have been shown (at least one, as a
// key waiting at the start still lets one frame through) or the sink asks to
// stop, then ends it.
RunResult Run(const ProgramDesc& program, int frames, const FrameSink& sink = {},
              pc::Faults faults = {});

}  // namespace mask13::headless
