// The three programs by name, for the hosts that run any of them: the capture
// tool, the desktop programs, the web page, the benchmark and the tests.
#pragma once
#include "engine/program.h"

namespace mask13 {

inline constexpr int kProgramCount = 3;
// envface, litface and depthface, in that order.
extern const ProgramDesc* const kPrograms[kProgramCount];

// The program of that name, or nullptr when there is none.
const ProgramDesc* FindProgram(const char* name);

}  // namespace mask13
