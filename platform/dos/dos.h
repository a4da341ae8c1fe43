// What the DOS programs need of the machine beyond platform.h: the start-up's
// line to standard error, and the string instruction between the bound blocks
// that the block move and ROWS.COM's comparison both run.
#pragma once

// One string instruction from the block bound for reading to the one bound
// for writing, as inline assembly text: ES takes the block in FS and DS the one
// in GS while it runs, the direction flag clear; both are the program's
// segment again after it. SI and DI are offsets in those blocks.
#define MASK13_DOS_BETWEEN_BLOCKS(instruction)  \
  "pushw %%ds\n\t"                              \
  "pushw %%es\n\t"                              \
  "pushw %%fs\n\t"                              \
  "popw %%es\n\t"                               \
  "pushw %%gs\n\t"                              \
  "popw %%ds\n\t"                               \
  "cld\n\t" instruction "\n\t"                  \
  "popw %%es\n\t"                               \
  "popw %%ds"

namespace mask13::dos {

// Text up to its zero byte to standard error (DOS 40h on handle 2), no line end added.
void WriteError(const char* text);

}  // namespace mask13::dos
