#include "engine/driver.h"

#include "engine/clouds.h"
#include "engine/normals.h"
#include "engine/platform.h"
#include "engine/scene.h"

namespace mask13 {

const ProgramDesc* program;

// Code page 437: six lines of logo in block letters (full, lower half and
// upper half blocks), the credit, the slogan, an empty line, the caption and
// the address; each line ends with CR LF.
const char ExitText[kExitTextBytes + 1] =
    "\xDC\xDC   \xDC\xDC   \xDC\xDC\xDC    \xDC\xDC\xDC\xDC\xDC  \xDC\xDC   \xDC\xDC    \xDC\xDC    \xDC\xDC\xDC\xDC\xDC  \r\n"
    "\xDB\xDB\xDB\xDC\xDB\xDB\xDB \xDC\xDB\xDF \xDF\xDB\xDC \xDB\xDB   \xDF\xDF \xDB\xDB \xDC\xDB\xDF   \xDC\xDB\xDB\xDB   \xDF\xDF   \xDB\xDB \r\n"
    "\xDB\xDB\xDF\xDB\xDF\xDB\xDB \xDB\xDB\xDC\xDC\xDC\xDB\xDB  \xDF\xDB\xDC\xDC   \xDB\xDB\xDB\xDF       \xDB\xDB     \xDC\xDC\xDC\xDB\xDF \r\n"
    "\xDB\xDB \xDF \xDB\xDB \xDB\xDB\xDF\xDF\xDF\xDB\xDB     \xDF\xDB\xDC \xDB\xDB\xDF\xDB\xDC      \xDB\xDB        \xDB\xDB \r\n"
    "\xDB\xDB   \xDB\xDB \xDB\xDB   \xDB\xDB \xDB\xDB   \xDB\xDB \xDB\xDB  \xDF\xDB\xDC    \xDB\xDB   \xDC\xDC   \xDB\xDB \r\n"
    "\xDF\xDF   \xDF\xDF \xDF\xDF   \xDF\xDF  \xDF\xDF\xDF\xDF\xDF  \xDF\xDF   \xDF\xDF  \xDF\xDF\xDF\xDF\xDF\xDF  \xDF\xDF\xDF\xDF\xDF  \r\n"
    "mask13   faithful port of three VGA faces   2026\r\n"
    "           Every frame exact, to the bit.       \r\n"
    "\r\n"
    "Write to the project:\r\n"
    "                    issues of the mask13 project\r\n"
    "$";

static_assert(sizeof ExitText == kExitTextBytes + 1, "the exit text is 476 bytes with its $");

void PrintExitText() { platform::WriteText(ExitText); }

void ResetAngles() {
  scene.angles.angleX = 0;
  scene.angles.angleY = 0;
}

// Zero bytes, as the records hold them in the program's image; in place, with
// no copy of the record on the stack.
template <class Record>
static void Clear(Record& record) {
  __builtin_memset(&record, 0, sizeof record);
}

void ResetLoadState(const ProgramDesc& desc) {
  program = &desc;
  Clear(scene);
  scene.depthScaleFlag = 1;
  scene.depthReference = desc.depthReference;
  Clear(normalSet);
  noiseState = NoiseState{};
}

namespace {

// The one line a refused start-up leaves, built without a C library.
char failureLine[120];

void Append(int& at, const char* text) {
  while (*text && at < int(sizeof failureLine) - 1) failureLine[at++] = *text++;
  failureLine[at] = 0;
}

void ReleaseBlocks(const ProgramDesc& desc, int obtained) {
  for (int i = obtained - 1; i >= 0; --i) platform::FreeBlock(*desc.blocks[i].segment);
}

// The request that was refused: -1 for the program's own block, else the block's index.
int refusedRequest;

bool Fail(const ProgramDesc& desc, const char* lacking, const char* what) {
  int at = 0;
  Append(at, desc.name);
  Append(at, ": ");
  Append(at, lacking);
  Append(at, what);
  platform::ReportFailure(failureLine);
  platform::Terminate(1);
  return false;
}

}  // namespace

bool ClaimMemory(const ProgramDesc& desc) {
  ResetLoadState(desc);
  refusedRequest = -1;
  if (!platform::ResizeProgramBlock(desc.ownParagraphs)) return false;
  for (int i = 0; i < desc.blockCount; ++i)
    if (!platform::AllocateBlock(desc.blocks[i].paragraphs, *desc.blocks[i].segment)) {
      refusedRequest = i;
      ReleaseBlocks(desc, i);
      return false;
    }
  return true;
}

bool StartProgram(const ProgramDesc& desc) {
  // The start-up needs every request to succeed; nothing after it can work without the blocks.
  if (!ClaimMemory(desc))
    return Fail(desc, "not enough conventional memory for ",
                refusedRequest < 0 ? desc.ownWhat : desc.blocks[refusedRequest].what);
  if (!platform::HasVga()) {
    ReleaseBlocks(desc, desc.blockCount);
    return Fail(desc, "needs a VGA-compatible display adapter", "");
  }
  platform::SetVideoMode(kMode13h);
  for (const Step* step = desc.startup; *step; ++step) (*step)();
  return true;
}

void RunFrame(const ProgramDesc& desc) {
  for (const Step* step = desc.frame; *step; ++step) (*step)();
}

void EndProgram(const ProgramDesc& desc) {
  platform::SetVideoMode(kMode03h);
  if (desc.releasedAtExit) platform::FreeBlock(*desc.releasedAtExit);
  platform::FlushKeyboard();  // the keystroke that ended the effect never reaches the shell
  PrintExitText();
  platform::Terminate(0);
}

void RunProgram(const ProgramDesc& desc) {
  if (!StartProgram(desc)) return;
  // The key test comes last, so at least one whole frame is drawn and shown.
  do RunFrame(desc);
  while (!platform::KeyWaiting());
  EndProgram(desc);
}

}  // namespace mask13
