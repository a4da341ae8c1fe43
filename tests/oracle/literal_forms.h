// The hot loops of the effect written straight from their description, one
// step after another, with every working value where the description keeps
// it. The engine's forms are held to these: over whole cycles, over tables
// of cases and, for the rasterizers, by the fuzz targets.
#pragma once
#include <stdint.h>

#include "engine/program.h"

namespace mask13::oracle {

// SortFaces' ordering by bubble passes over the whole range until one makes
// no swap: only a strictly smaller key moves back, so ties keep their places.
void OrderByBubblePasses(const int16_t* keys, uint16_t* order, int count);

// One cloud pass: the picture moves up two rows (bytes 640..63,999 to
// 0..63,359, ascending), then rows 198 and 199 are made pixel by pixel.
void CloudPass();
// The start-up's cloud image: 105 passes.
void BuildCloudImageByPasses();

// envface's highlight texture with one square root per texel.
void BuildHighlightTextureByRoots();

// The shaded rasterizer with every working value in its field of
// shadedRaster and one DrawShadedSpan per row. Rows and spans of a triangle
// with a corner outside the raster limits are clipped to the frame, pixel by
// pixel, as the engine clips them.
void DrawShadedTriangleByFields();
// One row of the shaded walk: spanXStart..spanXEnd of `row`, from the fields.
void DrawShadedSpan();

// The same for the textured rasterizer and envface::texturedRaster.
void DrawTexturedTriangleByFields();
void DrawTexturedSpan();

// A program as its description runs it with the literal forms in place of
// the engine's: the cloud passes, the texture by roots, the bubble passes and
// the walks through the fields. Its step lists live as long as the program.
const ProgramDesc& LiteralProgram(const ProgramDesc& desc);

// Whether the triangle being walked reaches outside the raster limits, so
// that its spans are clipped; the walks set it, a test calling a span alone sets it.
extern bool clipping;

}  // namespace mask13::oracle
