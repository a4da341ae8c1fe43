#pragma once
#include "engine/driver.h"

namespace mask13::envface {
extern const ProgramDesc kProgram;
}
