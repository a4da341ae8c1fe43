// What makes one program of the three: its blocks, its step lists and its
// constants. The driver sets `program` when a run begins; a shared step that
// depends on the program reads its constants from there.
#pragma once
#include <stdint.h>

namespace mask13 {

struct ScreenVertex;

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

}  // namespace mask13
