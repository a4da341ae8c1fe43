// The spine of each program, in its three states: starting (memory, mode
// switch, start-up steps), running (one pass of the frame loop at a time) and
// ending (text mode, the exit text, termination). The three programs differ
// only in the description they hand to the driver. A host that owns its loop
// steps StartProgram, RunFrame and EndProgram; RunProgram is the loop that
// DOS runs, with the key test after every frame.
#pragma once
#include <stdint.h>

#include "engine/program.h"

namespace mask13 {


inline constexpr int kExitTextBytes = 476;  // with its closing "$"
extern const char ExitText[kExitTextBytes + 1];

// Writes ExitText, up to its "$", to standard output.
void PrintExitText();
// The last start-up step: angleX and angleY to 0, so the first frame is drawn
// at angles 0. angleZ is left as it is, because it is 0 already: the load
// state (ResetLoadState) holds it at 0, nothing before the first frame's
// StepAngles writes it, and depthface, which turns about x and y alone, never does.
void ResetAngles();
// The records as the program's image holds them at load, and `program` set.
void ResetLoadState(const ProgramDesc& desc);
// The load state, the resize and the block allocations, each segment stored
// where the description says. False after a refusal, with every block it got
// returned; nothing is reported.
bool ClaimMemory(const ProgramDesc& desc);

// Starting: memory, mode 13h and the start-up steps. False when a request was
// refused or there is no VGA; the failure has then been reported and
// Terminate called, and the program must not be stepped further.
bool StartProgram(const ProgramDesc& desc);
// Running: one pass of the frame loop, from the transform to the angle step,
// without the key test.
void RunFrame(const ProgramDesc& desc);
// Ending: text mode, the program's own release, the emptied keyboard buffer,
// the exit text and Terminate(0).
void EndProgram(const ProgramDesc& desc);
// The whole run: StartProgram, then RunFrame until the key test finds a
// keystroke after a frame, then EndProgram.
void RunProgram(const ProgramDesc& desc);

}  // namespace mask13
