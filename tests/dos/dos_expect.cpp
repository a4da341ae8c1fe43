// dosexpect PROGRAM: what the host build says the DOS program must do, for the
// DOSBox test to hold the DOS build to. One JSON object on standard output:
// the memory requests in paragraphs, the line each refusal ends with, the
// line for a missing VGA, the exit text's bytes before its "$" in hex, and
// what the host writes of it on standard output, in hex.
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/headless/headless.h"
#include "programs/programs.h"
#include "tools/facecap/capture.h"

using namespace mask13;

namespace {

std::string Quoted(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramDesc* program = argc == 2 ? FindProgram(argv[1]) : nullptr;
  if (!program) {
    fprintf(stderr, "usage: dosexpect envface|litface|depthface\n");
    return 2;
  }
  printf("{\"name\": %s,\n \"own\": %u,\n \"blocks\": [", Quoted(program->name).c_str(),
         unsigned(program->ownParagraphs));
  for (int i = 0; i < program->blockCount; ++i)
    printf("%s%u", i ? ", " : "", unsigned(program->blocks[i].paragraphs));
  // Request 0 is the resize, 1.. the allocations in order.
  printf("],\n \"refusals\": [");
  for (int request = 0; request <= program->blockCount; ++request) {
    pc::Faults faults;
    faults.refuseMemoryRequest = request;
    const headless::RunResult run = headless::Run(*program, 1, {}, faults);
    printf("%s\n   %s", request ? "," : "", Quoted(run.err).c_str());
  }
  pc::Faults noVga;
  noVga.noVga = true;
  printf("],\n \"noVga\": %s,\n", Quoted(headless::Run(*program, 1, {}, noVga).err).c_str());
  const char* end = strchr(ExitText, '$');
  printf(" \"exitText\": \"");
  for (const char* c = ExitText; c < end; ++c) printf("%02x", unsigned(uint8_t(*c)));
  printf("\",\n \"hostText\": \"");
  for (char c : headless::Run(*program, 1).out) printf("%02x", unsigned(uint8_t(c)));
  printf("\"}\n");
  return 0;
}
