// The desktop program named by MASK13_PROGRAM: envface, litface or depthface.
#include "depthface/depthface.h"
#include "desktop/desktop.h"
#include "envface/envface.h"
#include "litface/litface.h"

int main() { return mask13::desktop::Main(mask13::MASK13_PROGRAM::kProgram); }
