/*
 * Holds the table of program descriptors and searches it linearly for an exact, case-sensitive
 * name.
 */
#include "programs/programs.h"

#include "depthface/depthface.h"
#include "envface/envface.h"
#include "litface/litface.h"

namespace mask13 {

const ProgramDesc* const kPrograms[kProgramCount] = {&envface::kProgram, &litface::kProgram,
                                                     &depthface::kProgram};

const ProgramDesc* FindProgram(const char* name) {
  for (const ProgramDesc* desc : kPrograms) {
    const char* a = desc->name;
    const char* b = name;
    while (*a && *a == *b) ++a, ++b;
    // Both strings must end together: "lit" stops with 'f' left in "litface", so a prefix finds
    // nothing.
    if (*a == 0 && *b == 0) return desc;
  }
  return nullptr;
}

}  // namespace mask13
