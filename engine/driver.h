// The spine of each program: memory, mode switch, start-up steps, the frame
// loop until a key waits, and the shut-down with the exit text. The three
// programs differ only in the description they hand to RunProgram.
#pragma once
#include <stdint.h>

#include "engine/scene.h"

namespace mask13 {

using Step = void (*)();
// Loads one face's three corners, in MeshFace order, into the rasterizer's set-up and draws it.
using TriangleStep = void (*)(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

struct BlockRequest {
  uint16_t paragraphs;
  uint16_t* segment;  // where start-up stores the block's segment number
  const char* what;   // names the block when memory runs out
};

struct ProgramDesc {
  const char* name;
  uint16_t ownParagraphs;     // the program's own block after the resize
  const char* ownWhat;
  BlockRequest blocks[3];     // allocated in this order
  uint8_t blockCount;
  const Step* startup;        // after the mode switch, until the first frame; ends with nullptr
  const Step* frame;          // one pass of the frame loop before the key test; ends with nullptr
  TriangleStep drawTriangle;  // what DrawFaces feeds
  uint16_t angleSteps[3];     // degrees per frame for angleX, angleY, angleZ
  uint8_t angleCount;         // depthface turns two axes
  int32_t normalLength;       // length of the vertex normals
  bool skipCancellingFace;    // leave out a face normal that cancels the running sum
  uint8_t normalStages;       // turns of the vertex normals: x, y and, with 3, z
  int16_t depthReference;     // stored in the scene record
  uint16_t* releasedAtExit;   // a block the program frees itself at shut-down, or nullptr
};

extern const ProgramDesc* program;  // the running program's description

inline constexpr int kExitTextBytes = 476;  // with its closing "$"
extern const char ExitText[kExitTextBytes + 1];

// Writes ExitText, up to its "$", to standard output.
void PrintExitText();
// Start-up step 10: the first frame is drawn at angles 0.
void ResetAngles();
// The records as the program's image holds them at load.
void ResetLoadState(const ProgramDesc& desc);
// One whole run of a program, from the memory requests to termination.
void RunProgram(const ProgramDesc& desc);

}  // namespace mask13
