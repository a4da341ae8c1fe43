// Affine texture-mapped triangles: u and v per vertex, interpolated down the
// edges and along each row; each pixel takes the texel unchanged.
#pragma once
#include <stdint.h>

#include "engine/platform.h"

namespace mask13 {
struct ScreenVertex;
}

namespace mask13::envface {

// x, u and v on edges and spans carry 8 fraction bits.
struct TexturedRaster {
  int32_t x0, y0, x1, y1, x2, y2;        // set-up: whole pixels
  // The working fields, in the record's order. Only the literal form beside
  // the tests (tests/oracle) steps through them; DrawTexturedTriangle keeps
  // the walk in registers and never writes them.
  int32_t xStep01, xStep02, xStep12;
  int32_t xEdge01, xEdge02, xEdge12;
  int32_t texU0, texV0, texU1, texV1, texU2, texV2;  // set-up: whole texels
  int32_t uStep01, vStep01;
  int32_t uStep12, vStep12;
  int32_t uStep02, vStep02;
  int32_t uShort, uLong;  // u on the short side (edge 0-1, then 1-2) and on edge 0-2
  int32_t vShort, vLong;
  int32_t spanUStart, spanUEnd;
  int32_t spanVStart, spanVEnd;
  int32_t spanUStep, spanVStep;
  int32_t row;
  int32_t spanXStart, spanXEnd;
  // Set by DrawTexturedTriangle: the bound back buffer and texture.
  FarDst target;
  FarSrc texture;
};

extern TexturedRaster texturedRaster;

// Sorts the vertices by y (equal y stay in place), sets up the edges and fills rows y0..y2-1.
void DrawTexturedTriangle();
#if defined(MASK13_DOS)
// The same through the portable walk alone, which the DOS build's row loop
// is held to (tests/dos).
void DrawTexturedTriangleByWalk();
#endif
// DrawFaces' step for envface: corners a, b, c with attr1 as u and attr2 as v.
void DrawTexturedFace(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

}  // namespace mask13::envface
