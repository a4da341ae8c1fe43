#include "tests/oracle/literal_forms.h"

#include "engine/clouds.h"
#include "engine/display.h"
#include "engine/faces.h"
#include "engine/fixed.h"
#include "engine/normals.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/shaded_raster.h"
#include "engine/sine.h"
#include "engine/triangle_walk.h"
#include "envface/envface.h"
#include "envface/highlight.h"
#include "envface/textured_raster.h"

namespace mask13::oracle {

bool clipping = false;

void OrderByBubblePasses(const int16_t* keys, uint16_t* order, int count) {
  for (;;) {
    int swaps = 0;
    for (int i = 0; i < count - 1; ++i) {
      const uint16_t p = order[i], q = order[i + 1];
      if (keys[p] < keys[q]) {
        order[i] = q;
        order[i + 1] = p;
        ++swaps;
      }
    }
    if (swaps == 0) break;
  }
}

void CloudPass() {
  uint8_t* cloud = platform::BindDst(cloudBlock);
  platform::MoveWords(cloud, platform::BindSrc(cloudBlock) + 640, (kFrameBytes - 640) / 4);
  for (int p = 63360; p < kFrameBytes; ++p) {
    const int a = cloud[p - 320];
    const int b = cloud[p - 319];  // for a row's last pixel, the first of its own row
    const int r = NextNoise();
    cloud[p] = uint8_t((a + b) / 2 + r);
  }
}

void BuildCloudImageByPasses() {
  for (int pass = 0; pass < kCloudPasses; ++pass) CloudPass();
}

void BuildHighlightTextureByRoots() {
  uint8_t* texture = platform::BindDst(envface::textureBlock);
  const uint8_t* cloud = platform::BindSrc(cloudBlock);
  for (int32_t y = 0; y < envface::kTextureSize; ++y)
    for (int32_t x = 0; x < envface::kTextureSize; ++x) {
      const int32_t dx = 64 - x, dy = 64 - y;
      const int32_t d = isqrt(dx * dx + dy * dy);
      const uint8_t s = uint8_t(sineTable[d]);
      const uint8_t t = uint8_t(uint8_t(~s) - 20);
      const int k = cloud[y * 320 + x] >> 1;
      const int texel = t + k;
      texture[y * 128 + x] = uint8_t(texel > 255 ? 255 : texel);
    }
}

namespace {

bool Inside(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto in = [](int32_t x, int32_t y) {
    return x >= kRasterMinX && x <= kRasterMaxX && y >= kRasterMinY && y <= kRasterMaxY;
  };
  return in(x0, y0) && in(x1, y1) && in(x2, y2);
}

// Columns [begin, end) of a span of count pixels from column first that lie in
// the frame. x is never negative, so first is at least -1.
void ClipSpan(int32_t row, int32_t first, int32_t count, int32_t& begin, int32_t& end) {
  begin = 0;
  end = count;
  if (!clipping) return;
  if (row < 0 || row >= kFrameHeight) {
    end = 0;
    return;
  }
  if (first < 0) begin = -first;
  if (first + end > kFrameWidth) end = kFrameWidth - first;
}

template <class T>
void Exchange(T& a, T& b) {
  const T t = a;
  a = b;
  b = t;
}

}  // namespace

void DrawShadedTriangleByFields() {
  ShadedRaster& r = shadedRaster;
  r.x0 &= 0xFFFF; r.y0 &= 0xFFFF; r.shade0 &= 0xFFFF;
  r.x1 &= 0xFFFF; r.y1 &= 0xFFFF; r.shade1 &= 0xFFFF;
  r.x2 &= 0xFFFF; r.y2 &= 0xFFFF; r.shade2 &= 0xFFFF;
  clipping = !Inside(r.x0, r.y0, r.x1, r.y1, r.x2, r.y2);
  r.target = platform::BindDst(backBuffer);
  // Three compare-exchanges; equal y are exchanged too.
  auto sort = [&](int32_t& xa, int32_t& ya, int32_t& sa, int32_t& xb, int32_t& yb, int32_t& sb) {
    if (ya >= yb) {
      Exchange(xa, xb);
      Exchange(ya, yb);
      Exchange(sa, sb);
    }
  };
  sort(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);
  sort(r.x1, r.y1, r.shade1, r.x2, r.y2, r.shade2);
  sort(r.x0, r.y0, r.shade0, r.x1, r.y1, r.shade1);

  r.xStep01 = EdgeStep(r.x0 * 256, r.x1 * 256, r.y1 - r.y0);
  r.shadeStep01 = EdgeStep(r.shade0 * 512, r.shade1 * 512, r.y1 - r.y0);
  r.xStep02 = EdgeStep(r.x0 * 256, r.x2 * 256, r.y2 - r.y0);
  r.shadeStep02 = EdgeStep(r.shade0 * 512, r.shade2 * 512, r.y2 - r.y0);
  r.xStep12 = EdgeStep(r.x1 * 256, r.x2 * 256, r.y2 - r.y1);
  r.shadeStep12 = EdgeStep(r.shade1 * 512, r.shade2 * 512, r.y2 - r.y1);
  r.xEdge01 = r.xEdge02 = r.x0 * 256;
  r.xEdge12 = r.x1 * 256;
  r.shadeShort = r.shadeLong = r.shade0 * 512;
  r.row = r.y0;
  while (r.row != r.y1) {
    r.xEdge01 += r.xStep01;
    r.xEdge02 += r.xStep02;
    r.shadeShort += r.shadeStep01;
    r.shadeLong += r.shadeStep02;
    r.spanXStart = r.xEdge01;
    r.spanXEnd = r.xEdge02;
    r.spanShadeStart = r.shadeShort;
    r.spanShadeEnd = r.shadeLong;
    DrawShadedSpan();
    ++r.row;
  }
  r.shadeShort = r.shade1 * 512;
  while (r.row != r.y2) {
    r.xEdge12 += r.xStep12;
    r.xEdge02 += r.xStep02;
    r.shadeShort += r.shadeStep12;
    r.shadeLong += r.shadeStep02;
    r.spanXStart = r.xEdge12;
    r.spanXEnd = r.xEdge02;
    r.spanShadeStart = r.shadeShort;
    r.spanShadeEnd = r.shadeLong;
    DrawShadedSpan();
    ++r.row;
  }
}

void DrawShadedSpan() {
  ShadedRaster& r = shadedRaster;
  int32_t n = (r.spanXEnd - r.spanXStart) >> 8;
  if (n == 0) return;
  if (n < 0) {
    Exchange(r.spanXStart, r.spanXEnd);
    Exchange(r.spanShadeStart, r.spanShadeEnd);
    n = -n;
  }
  const int32_t count = n + 2;
  const int32_t step = (r.spanShadeEnd - r.spanShadeStart) / count;
  const int32_t first = (r.spanXStart - 1) >> 8;
  int32_t begin, end;
  ClipSpan(r.row, first, count, begin, end);
  int32_t shade = r.spanShadeStart;
  for (int32_t k = 0; k < end; ++k) {
    if (k >= begin) r.target[r.row * 320 + first + k] = uint8_t(shade >> 9);
    shade += step;
  }
}

void DrawTexturedTriangleByFields() {
  envface::TexturedRaster& r = envface::texturedRaster;
  auto texel = [](int32_t& t) { t = envface::LimitTexel(uint16_t(t)); };
  r.x0 &= 0xFFFF; r.y0 &= 0xFFFF; texel(r.texU0); texel(r.texV0);
  r.x1 &= 0xFFFF; r.y1 &= 0xFFFF; texel(r.texU1); texel(r.texV1);
  r.x2 &= 0xFFFF; r.y2 &= 0xFFFF; texel(r.texU2); texel(r.texV2);
  clipping = !Inside(r.x0, r.y0, r.x1, r.y1, r.x2, r.y2);
  r.target = platform::BindDst(backBuffer);
  r.texture = platform::BindSrc(envface::textureBlock);
  // Three compare-exchanges; equal y stay in place.
  auto sort = [&](int32_t& xa, int32_t& ya, int32_t& ua, int32_t& va, int32_t& xb, int32_t& yb,
                  int32_t& ub, int32_t& vb) {
    if (ya > yb) {
      Exchange(xa, xb);
      Exchange(ya, yb);
      Exchange(ua, ub);
      Exchange(va, vb);
    }
  };
  sort(r.x0, r.y0, r.texU0, r.texV0, r.x1, r.y1, r.texU1, r.texV1);
  sort(r.x1, r.y1, r.texU1, r.texV1, r.x2, r.y2, r.texU2, r.texV2);
  sort(r.x0, r.y0, r.texU0, r.texV0, r.x1, r.y1, r.texU1, r.texV1);

  const int32_t h01 = r.y1 - r.y0, h02 = r.y2 - r.y0, h12 = r.y2 - r.y1;
  r.xStep01 = EdgeStep(r.x0 * 256, r.x1 * 256, h01);
  r.uStep01 = EdgeStep(r.texU0 * 256, r.texU1 * 256, h01);
  r.vStep01 = EdgeStep(r.texV0 * 256, r.texV1 * 256, h01);
  r.xStep02 = EdgeStep(r.x0 * 256, r.x2 * 256, h02);
  r.uStep02 = EdgeStep(r.texU0 * 256, r.texU2 * 256, h02);
  r.vStep02 = EdgeStep(r.texV0 * 256, r.texV2 * 256, h02);
  r.xStep12 = EdgeStep(r.x1 * 256, r.x2 * 256, h12);
  r.uStep12 = EdgeStep(r.texU1 * 256, r.texU2 * 256, h12);
  r.vStep12 = EdgeStep(r.texV1 * 256, r.texV2 * 256, h12);
  r.xEdge01 = r.xEdge02 = r.x0 * 256;
  r.xEdge12 = r.x1 * 256;
  r.uShort = r.uLong = r.texU0 * 256;
  r.vShort = r.vLong = r.texV0 * 256;
  r.row = r.y0;
  while (r.row != r.y1) {
    r.xEdge01 += r.xStep01;
    r.xEdge02 += r.xStep02;
    r.uShort += r.uStep01;
    r.vShort += r.vStep01;
    r.uLong += r.uStep02;
    r.vLong += r.vStep02;
    r.spanXStart = r.xEdge01;
    r.spanUStart = r.uShort;
    r.spanVStart = r.vShort;
    r.spanXEnd = r.xEdge02;
    r.spanUEnd = r.uLong;
    r.spanVEnd = r.vLong;
    DrawTexturedSpan();
    ++r.row;
  }
  r.uShort = r.texU1 * 256;
  r.vShort = r.texV1 * 256;
  while (r.row != r.y2) {
    r.xEdge12 += r.xStep12;
    r.xEdge02 += r.xStep02;
    r.uShort += r.uStep12;
    r.vShort += r.vStep12;
    r.uLong += r.uStep02;
    r.vLong += r.vStep02;
    r.spanXStart = r.xEdge12;
    r.spanUStart = r.uShort;
    r.spanVStart = r.vShort;
    r.spanXEnd = r.xEdge02;
    r.spanUEnd = r.uLong;
    r.spanVEnd = r.vLong;
    DrawTexturedSpan();
    ++r.row;
  }
}

void DrawTexturedSpan() {
  envface::TexturedRaster& r = envface::texturedRaster;
  int32_t n = (r.spanXEnd - r.spanXStart) >> 8;
  if (n == 0) return;
  if (n < 0) {
    Exchange(r.spanXStart, r.spanXEnd);
    Exchange(r.spanUStart, r.spanUEnd);
    Exchange(r.spanVStart, r.spanVEnd);
    n = -n;
  }
  const int32_t count = n + 2;
  r.spanUStep = (r.spanUEnd - r.spanUStart) / count;
  r.spanVStep = (r.spanVEnd - r.spanVStart) / count;
  const int32_t first = (r.spanXStart - 1) >> 8;
  int32_t begin, end;
  ClipSpan(r.row, first, count, begin, end);
  int32_t u = r.spanUStart, v = r.spanVStart;
  for (int32_t k = 0; k < end; ++k) {
    if (k >= begin) r.target[r.row * 320 + first + k] = r.texture[(v >> 8) * 128 + (u >> 8)];
    u += r.spanUStep;
    v += r.spanVStep;
  }
}

namespace {

// SortFaces with the bubble passes: the same keys, then the order.
void SortFacesByBubblePasses() {
  for (int i = 0; i < kFaceCount; ++i) scene.drawOrder[i] = uint16_t(i);
  for (int f = 0; f < kFaceCount; ++f) {
    const MeshFace& face = SceneRecord::faces[f];
    scene.faceKeys[f] = int16_t(scene.viewVertices[face.a].z + scene.viewVertices[face.b].z +
                                scene.viewVertices[face.c].z);
  }
  OrderByBubblePasses(scene.faceKeys, scene.drawOrder, kFaceCount);
}

// The draw loop's corners into the set-up fields, each 16-bit value widened
// with a zero upper half: x, y and then the program's attributes.
void LoadCorners(const ScreenVertex* const (&v)[3], int32_t* const (&fields)[3][4], int attributes) {
  for (int i = 0; i < 3; ++i) {
    *fields[i][0] = uint16_t(v[i]->sx);
    *fields[i][1] = uint16_t(v[i]->sy);
    *fields[i][2] = v[i]->attr1;
    if (attributes == 2) *fields[i][3] = v[i]->attr2;
  }
}

void DrawShadedFaceByFields(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  ShadedRaster& r = shadedRaster;
  LoadCorners({&a, &b, &c},
              {{&r.x0, &r.y0, &r.shade0, nullptr}, {&r.x1, &r.y1, &r.shade1, nullptr},
               {&r.x2, &r.y2, &r.shade2, nullptr}},
              1);
  DrawShadedTriangleByFields();
}

void DrawTexturedFaceByFields(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  envface::TexturedRaster& r = envface::texturedRaster;
  LoadCorners({&a, &b, &c},
              {{&r.x0, &r.y0, &r.texU0, &r.texV0}, {&r.x1, &r.y1, &r.texU1, &r.texV1},
               {&r.x2, &r.y2, &r.texU2, &r.texV2}},
              2);
  DrawTexturedTriangleByFields();
}

struct Literal {
  ProgramDesc desc;
  Step startup[16];
  Step frame[16];
};

Step LiteralStep(Step step) {
  if (step == BuildCloudImage) return BuildCloudImageByPasses;
  if (step == envface::BuildHighlightTexture) return BuildHighlightTextureByRoots;
  if (step == SortFaces) return SortFacesByBubblePasses;
  return step;
}

void CopySteps(const Step* from, Step (&to)[16]) {
  int i = 0;
  for (; from[i]; ++i) to[i] = LiteralStep(from[i]);
  to[i] = nullptr;
}

}  // namespace

const ProgramDesc& LiteralProgram(const ProgramDesc& desc) {
  static Literal made[4];
  static int count = 0;
  for (int i = 0; i < count; ++i)
    if (made[i].desc.name == desc.name) return made[i].desc;
  Literal& l = made[count++];
  l.desc = desc;
  CopySteps(desc.startup, l.startup);
  CopySteps(desc.frame, l.frame);
  l.desc.startup = l.startup;
  l.desc.frame = l.frame;
  l.desc.drawTriangle = desc.drawTriangle == envface::DrawTexturedFace ? DrawTexturedFaceByFields
                                                                        : DrawShadedFaceByFields;
  return l.desc;
}

}  // namespace mask13::oracle
