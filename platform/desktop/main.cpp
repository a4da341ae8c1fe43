// The desktop program named by MASK13_PROGRAM: envface, litface or depthface.
#include "depthface/depthface.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/desktop/desktop.h"

int main(int argc, char** argv) { return mask13::desktop::Main(mask13::MASK13_PROGRAM::kProgram, argc, argv); }
