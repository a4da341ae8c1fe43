/*
 * Gives callers the descriptor through which the driver runs this program.
 */
#pragma once
#include "engine/driver.h"

namespace mask13::depthface {
extern const ProgramDesc kProgram;
}
