// The three programs by name, for the hosts that run any of them: the capture
// tool, the web page, the benchmark and the tests. A desktop program is built
// with its own program alone and does not use this.
#pragma once
#include "engine/program.h"

namespace mask13 {

inline constexpr int kProgramCount = 3;
// envface, litface and depthface, in that order.
extern const ProgramDesc* const kPrograms[kProgramCount];

// The program of that name, or nullptr when there is none.
const ProgramDesc* FindProgram(const char* name);

}  // namespace mask13
