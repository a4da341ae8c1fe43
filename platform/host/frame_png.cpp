#include "platform/host/frame_png.h"

#include <errno.h>
#include <string.h>
#include <zlib.h>

#include <new>

#include "engine/frame.h"

namespace mask13::png {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

// A chunk: its length, its type and data, and the CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char type[5], const uint8_t* data, size_t size) {
  Put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

void Encode(const uint8_t* frame, const uint8_t* dac6, std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.assign(kSignature, kSignature + 8);

  uint8_t header[13] = {};
  header[2] = kFrameWidth >> 8, header[3] = kFrameWidth & 0xFF;  // width and height, 32 bits each
  header[6] = kFrameHeight >> 8, header[7] = kFrameHeight & 0xFF;
  header[8] = 8;  // bits per index
  header[9] = 3;  // colour type: palette; compression, filter and interlace methods 0
  Chunk(png, "IHDR", header, sizeof header);

  uint8_t palette[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) palette[i] = Widen6(dac6[i]);
  Chunk(png, "PLTE", palette, sizeof palette);

  uint8_t shape[9] = {};
  shape[3] = uint8_t(kPixelsPerUnitX);
  shape[7] = uint8_t(kPixelsPerUnitY);
  shape[8] = 0;  // unit unknown: the numbers give the shape alone
  Chunk(png, "pHYs", shape, sizeof shape);

  // Each row is filter type 0 (none) and its indices.
  std::vector<uint8_t> rows(size_t(kFrameHeight) * (kFrameWidth + 1));
  for (int y = 0; y < kFrameHeight; ++y) {
    rows[size_t(y) * (kFrameWidth + 1)] = 0;
    memcpy(&rows[size_t(y) * (kFrameWidth + 1) + 1], frame + y * kFrameWidth, kFrameWidth);
  }
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  // With room for the bound, zlib fails only for want of memory.
  if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::bad_alloc();
  Chunk(png, "IDAT", packed.data(), packedSize);
  Chunk(png, "IEND", nullptr, 0);
}

}  // namespace

bool EncodeFrame(const uint8_t* frame, const uint8_t* dac6, std::vector<uint8_t>& png) {
  try {
    Encode(frame, dac6, png);
    return true;
  } catch (const std::bad_alloc&) {
    png.clear();
    png.shrink_to_fit();
    return false;
  }
}

Result WriteFrame(Sink sink, void* context, const uint8_t* frame, const uint8_t* dac6) {
  std::vector<uint8_t> png;
  if (!EncodeFrame(frame, dac6, png)) return Result::kOutOfMemory;
  return sink(context, png.data(), png.size()) ? Result::kWritten : Result::kSinkFailed;
}

bool WriteFrame(FILE* file, const uint8_t* frame, const uint8_t* dac6, std::string& error) {
  std::vector<uint8_t> png;
  if (!EncodeFrame(frame, dac6, png)) {
    error = "out of memory";
    return false;
  }
  errno = 0;
  if (fwrite(png.data(), 1, png.size(), file) != png.size() || fflush(file) != 0) {
    error = std::string("cannot write: ") + strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace mask13::png
