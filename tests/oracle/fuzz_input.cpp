// The fuzz inputs read as triangles (raster_case.h): apart from the checks,
// so that a tool without the guarded machine reads them too.
#include <stddef.h>
#include <stdint.h>

#include "tests/oracle/raster_case.h"

namespace mask13::fuzz {
namespace {

// Reads the input as little-endian 32-bit words. Bytes past the end count as 0 while at still
// moves on, so an input of any length, even an empty one, decodes to a full triangle.
struct Words {
  const uint8_t* data;
  size_t size;
  size_t at = 1;  // after the byte of modes
  uint32_t Next() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i, ++at) w |= uint32_t(at < size ? data[at] : 0) << (8 * i);
    return w;
  }
};

int32_t As16(int32_t v) { return int32_t(uint16_t(v)); }

// Takes two words in every mode, x before y, so the mode of one corner never shifts the bytes the
// next one reads.
void DecodeVertex(int mode, Words& w, int32_t& x, int32_t& y) {
  const uint32_t wx = w.Next(), wy = w.Next();
  switch (mode) {
    case 0: x = int32_t(wx); y = int32_t(wy); break;
    case 1: x = int32_t(1 + wx % 318); y = int32_t(wy % 201); break;
    // x runs from -8 to 327 and y from -8 to 207 before As16, which turns -8 into 65528.
    case 2: x = As16(int32_t(wx % 336) - 8); y = As16(int32_t(wy % 216) - 8); break;
    default: x = As16(int32_t(wx)); y = As16(int32_t(wy)); break;
  }
}

int32_t DecodeAttribute(int mode, uint32_t w, bool texel) {
  switch (mode) {
    case 0: return int32_t(w);
    case 1: return int32_t(texel ? w % 128 : w % 256);
    case 2: return texel ? As16(int32_t(w % 140) - 6) : As16(int32_t(w));
    default: return As16(int32_t(w));
  }
}

}  // namespace

ShadedInput DecodeShaded(const uint8_t* data, size_t size) {
  const int modes = size ? data[0] : 0;
  Words w{data, size};
  ShadedInput in;
  // Two bits per corner from the bottom, the attributes' mode in the top two: 0x64 gives the
  // corners modes 0, 1 and 2 and the attributes mode 1.
  for (int i = 0; i < 3; ++i) DecodeVertex((modes >> (2 * i)) & 3, w, in.x[i], in.y[i]);
  for (int i = 0; i < 3; ++i) in.shade[i] = DecodeAttribute(modes >> 6, w.Next(), false);
  return in;
}

TexturedInput DecodeTextured(const uint8_t* data, size_t size) {
  const int modes = size ? data[0] : 0;
  Words w{data, size};
  TexturedInput in;
  for (int i = 0; i < 3; ++i) DecodeVertex((modes >> (2 * i)) & 3, w, in.x[i], in.y[i]);
  for (int i = 0; i < 3; ++i) {
    in.u[i] = DecodeAttribute(modes >> 6, w.Next(), true);
    in.v[i] = DecodeAttribute(modes >> 6, w.Next(), true);
  }
  return in;
}

}  // namespace mask13::fuzz
