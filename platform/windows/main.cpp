// NAME.exe, the program named by MASK13_PROGRAM, or with MASK13_SCREENSAVER
// NAME.scr, its screensaver.
#include "depthface/depthface.h"
#include "envface/envface.h"
#include "litface/litface.h"
#include "platform/windows/console.h"
#include "platform/windows/program.h"

int main() {
  const auto& desc = mask13::MASK13_PROGRAM::kProgram;
#if defined(MASK13_SCREENSAVER)
  return mask13::windows::SaverMain(desc, mask13::windows::Arguments());
#else
  return mask13::windows::Main(desc, mask13::windows::Arguments());
#endif
}
