// libFuzzer target: DrawShadedTriangle on any 32-bit vertex and shade inputs.
#include <stdio.h>
#include <stdlib.h>

#include "tests/oracle/raster_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mask13::fuzz;
  const ShadedInput in = DecodeShaded(data, size);
  const std::string problem = CheckShaded(in);
  if (!problem.empty()) {
    fprintf(stderr, "%s: %s\n", Describe(in).c_str(), problem.c_str());
    abort();
  }
  return 0;
}
