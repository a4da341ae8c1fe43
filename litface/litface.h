#pragma once
#include "engine/driver.h"

namespace mask13::litface {
extern const ProgramDesc kProgram;
}
