// libFuzzer target: DrawTexturedTriangle on any 32-bit vertex and texture inputs.
#include <stdio.h>
#include <stdlib.h>

#include "tests/oracle/raster_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mask13::fuzz;
  const TexturedInput in = DecodeTextured(data, size);
  const std::string problem = CheckTextured(in);
  if (!problem.empty()) {
    fprintf(stderr, "%s: %s\n", Describe(in).c_str(), problem.c_str());
    abort();
  }
  return 0;
}
