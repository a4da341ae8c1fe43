// One rasterizer check: a triangle drawn by the engine's rasterizer on the
// guarded machine, by the reference into a copy of the same background and
// by the walk through the fields over it once more, all compared byte for
// byte, guards included.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "tests/oracle/reference_raster.h"

namespace mask13::fuzz {

// A fuzz input read as one triangle. The first byte chooses how each vertex
// (bits 0-1, 2-3, 4-5) and the attributes (bits 6-7) read the little-endian
// 32-bit words that follow, so that triangles inside the limits, around the
// frame's edges and anywhere at all are all reached; missing bytes read as 0.
//   vertex:    0 the word as it is, 1 inside the limits, 2 x in -8..327 and y in
//              -8..207 as 16-bit values, 3 the word's low 16 bits
//   attribute: 0 the word as it is, 1 inside the limits (shades 0..255, texels
//              0..127), 2 shades: the low 16 bits, texels: -6..133 as 16-bit values,
//              3 the low 16 bits
// Words: x0 y0 x1 y1 x2 y2, then shade0..2 or u0 v0 u1 v1 u2 v2.
ShadedInput DecodeShaded(const uint8_t* data, size_t size);
TexturedInput DecodeTextured(const uint8_t* data, size_t size);

// Empty when the rasterizer wrote exactly the reference's bytes, touched no
// guard and left the texture alone, and when, within the limits, the rules
// themselves kept every pixel in the frame; otherwise what went wrong.
std::string CheckShaded(const ShadedInput& in);
std::string CheckTextured(const TexturedInput& in);

std::string Describe(const ShadedInput& in);
std::string Describe(const TexturedInput& in);

}  // namespace mask13::fuzz
