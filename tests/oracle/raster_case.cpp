/*
 * Draws one triangle three times over the same background and returns the first disagreement as
 * text, or an empty string if there is none. The reference goes first, into `expected`; the
 * engine's rasterizer then draws into the back buffer and Verdict compares the two. After that
 * `expected` takes the engine's bytes and AgainstFieldWalk compares the literal walk with them.
 * The picture and the input copies are statics shared by these steps, so checks must run one at a
 * time.
 */
#include "tests/oracle/raster_case.h"

#include <stdio.h>
#include <string.h>

#include "engine/display.h"
#include "engine/shaded_raster.h"
#include "envface/textured_raster.h"
#include "tests/oracle/guarded_machine.h"
#include "tests/oracle/literal_forms.h"

namespace mask13::fuzz {
namespace {

// After both have drawn: the guards, then the back buffer pixel by pixel.
std::string Verdict(const uint8_t* expected, const Rendering& reference, bool within) {
  // The guards come first, since a stray write can leave the picture itself correct.
  std::string problem = Intrusions();
  if (!problem.empty()) return problem;
  const uint8_t* got = BackBytes();
  if (memcmp(got, expected, kFrameBytes) != 0) {
    // The search needs no bound, as memcmp has just found a difference. Offset 16,010, for
    // example, is reported as pixel (10, 50).
    int i = 0;
    while (got[i] == expected[i]) ++i;
    char line[128];
    snprintf(line, sizeof line, "pixel (%d, %d) is %u where the rules give %u%s", i % kFrameWidth,
             i / kFrameWidth, got[i], expected[i],
             got[i] == BackgroundByte(i) ? " (left as the background)" : "");
    return line;
  }
  char line[128];
  // This holds beyond the limits too, because the reference brings texture coordinates to 0..127
  // before it draws. The shaded reference leaves the count at 0.
  if (reference.texelsOutsideTexture) {
    snprintf(line, sizeof line, "the rules read %lld texels outside the texture",
             (long long)reference.texelsOutsideTexture);
    return line;
  }
  // A triangle beyond the limits may well place pixels outside the frame, where they are clipped,
  // so the count is a failure just within them.
  if (within && reference.pixelsOutsideFrame) {
    snprintf(line, sizeof line, "within the limits the rules place %lld pixels outside the frame",
             (long long)reference.pixelsOutsideFrame);
    return line;
  }
  return "";
}

uint8_t expected[kFrameBytes];

// The engine's bytes, left in `expected`, against the walk through the fields
// over the same background.
std::string AgainstFieldWalk(void (*load)(), void (*walk)()) {
  // Without a fresh background the engine's picture would still stand there, and a walk that drew
  // nothing would pass.
  PrepareMachine();
  // The corners are loaded again because the engine's sort may have exchanged them in the raster's
  // fields.
  load();
  walk();
  std::string problem = Intrusions();
  if (!problem.empty()) return "the field walk: " + problem;
  const uint8_t* got = BackBytes();
  if (memcmp(got, expected, kFrameBytes) == 0) return "";
  int i = 0;
  while (got[i] == expected[i]) ++i;
  char line[128];
  // The roles are turned round from Verdict: `expected` is the engine's pixel here and `got` the
  // walk's.
  snprintf(line, sizeof line, "pixel (%d, %d) is %u where the field walk gives %u", i % kFrameWidth,
           i / kFrameWidth, expected[i], got[i]);
  return line;
}

// The loaders are passed as plain function pointers without arguments, so the triangle waits here
// for them.
ShadedInput shadedInput;
TexturedInput texturedInput;

void LoadShaded() {
  const ShadedInput& in = shadedInput;
  ShadedRaster& r = shadedRaster;
  r.x0 = in.x[0]; r.y0 = in.y[0]; r.shade0 = in.shade[0];
  r.x1 = in.x[1]; r.y1 = in.y[1]; r.shade1 = in.shade[1];
  r.x2 = in.x[2]; r.y2 = in.y[2]; r.shade2 = in.shade[2];
}

void LoadTextured() {
  const TexturedInput& in = texturedInput;
  envface::TexturedRaster& r = envface::texturedRaster;
  r.x0 = in.x[0]; r.y0 = in.y[0]; r.texU0 = in.u[0]; r.texV0 = in.v[0];
  r.x1 = in.x[1]; r.y1 = in.y[1]; r.texU1 = in.u[1]; r.texV1 = in.v[1];
  r.x2 = in.x[2]; r.y2 = in.y[2]; r.texU2 = in.u[2]; r.texV2 = in.v[2];
}

}  // namespace

std::string CheckShaded(const ShadedInput& in) {
  PrepareMachine();
  memcpy(expected, BackBytes(), kFrameBytes);
  const Rendering reference = DrawShadedReference(in, expected);
  shadedInput = in;
  LoadShaded();
  DrawShadedTriangle();
  const std::string problem = Verdict(expected, reference, WithinLimits(in));
  if (!problem.empty()) return problem;
  memcpy(expected, BackBytes(), kFrameBytes);
  return AgainstFieldWalk(LoadShaded, oracle::DrawShadedTriangleByFields);
}

std::string CheckTextured(const TexturedInput& in) {
  PrepareMachine();
  memcpy(expected, BackBytes(), kFrameBytes);
  const Rendering reference = DrawTexturedReference(in, TextureBytes(), expected);
  texturedInput = in;
  LoadTextured();
  envface::DrawTexturedTriangle();
  const std::string problem = Verdict(expected, reference, WithinLimits(in));
  if (!problem.empty()) return problem;
  memcpy(expected, BackBytes(), kFrameBytes);
  return AgainstFieldWalk(LoadTextured, oracle::DrawTexturedTriangleByFields);
}

std::string Describe(const ShadedInput& in) {
  char line[200];
  // Grouped as the struct's arrays are, so the braces can serve as an initializer in a test.
  snprintf(line, sizeof line, "shaded triangle {{%d, %d, %d}, {%d, %d, %d}, {%d, %d, %d}} (x, y, shade)",
           in.x[0], in.x[1], in.x[2], in.y[0], in.y[1], in.y[2], in.shade[0], in.shade[1], in.shade[2]);
  return line;
}

std::string Describe(const TexturedInput& in) {
  char line[240];
  snprintf(line, sizeof line,
           "textured triangle {{%d, %d, %d}, {%d, %d, %d}, {%d, %d, %d}, {%d, %d, %d}} (x, y, u, v)",
           in.x[0], in.x[1], in.x[2], in.y[0], in.y[1], in.y[2], in.u[0], in.u[1], in.u[2], in.v[0],
           in.v[1], in.v[2]);
  return line;
}

}  // namespace mask13::fuzz
