// A mode 13h frame as an 8-bit indexed PNG: the 64,000 palette indices, the
// 256 DAC entries widened to 8 bits, and a pHYs chunk that gives the pixels
// the shape a 4:3 monitor shows them at, a fifth taller than wide (5:6), so
// that a viewer that honours it shows 320 x 200 at 4:3. facecap writes its
// frames with it, and every windowed host its screenshots. The chunks are
// made here; zlib compresses the rows (built for mingw-w64 too, where Debian
// has no libpng).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace mask13::png {

// The pixel shape as pHYs states it: pixels per unit across and down, the
// unit left unstated. Six narrow pixels span the width of five tall ones.
inline constexpr uint32_t kPixelsPerUnitX = 6;
inline constexpr uint32_t kPixelsPerUnitY = 5;

// frame: kFrameBytes palette indices; dac6: kPaletteBytes 6-bit DAC values.
// The whole file in `png`; false, with `png` empty, when there is no memory
// for it or its compression.
bool EncodeFrame(const uint8_t* frame, const uint8_t* dac6, std::vector<uint8_t>& png);

// Where the bytes go: true when all `size` bytes were taken.
using Sink = bool (*)(void* context, const uint8_t* data, size_t size);

enum class Result {
  kWritten,      // every byte went to the sink
  kSinkFailed,   // the sink refused bytes (it knows why); nothing more was offered
  kOutOfMemory,  // no memory for the file or its compression
};

// The file, encoded whole and then given to the sink at once.
Result WriteFrame(Sink sink, void* context, const uint8_t* frame, const uint8_t* dac6);

// To a stream the caller opened and closes, flushed at the end. False with
// `error` set to the cause: "cannot write: No space left on device", "out of
// memory".
bool WriteFrame(FILE* file, const uint8_t* frame, const uint8_t* dac6, std::string& error);

}  // namespace mask13::png
