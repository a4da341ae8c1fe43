/*
 * Encodes a frame as a PNG through libpng, whose callbacks for output, memory and errors share one
 * Writing record. The sink version does the encoding; the FILE version wraps its stream as a sink
 * and turns the result into text. Once the setjmp is in place, a libpng error jumps back to it,
 * and WriteFrame then frees the structures and picks its result from the flags the callbacks left.
 */
#include "platform/host/frame_png.h"

#include <errno.h>
#include <png.h>
#include <stdlib.h>
#include <string.h>

#include "engine/frame.h"

namespace mask13::png {
namespace {

// libpng's view of one PNG being written: where its bytes go, whether its
// allocations failed, and its own message when it stops.
struct Writing {
  Sink sink;
  void* context;
  bool sinkFailed = false;
  bool outOfMemory = false;
  char message[128] = "";
};

void OnError(png_structp png, png_const_charp message) {
  Writing& w = *static_cast<Writing*>(png_get_error_ptr(png));
  // Copied because the text may not outlive the jump; anything past 127 characters is cut.
  snprintf(w.message, sizeof w.message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // nothing a valid frame can cause

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* p = malloc(size);
  if (!p) static_cast<Writing*>(png_get_mem_ptr(png))->outOfMemory = true;
  return p;
}

void Release(png_structp, png_voidp p) { free(p); }

void Put(png_structp png, png_bytep data, size_t size) {
  Writing& w = *static_cast<Writing*>(png_get_io_ptr(png));
  if (!w.sink(w.context, data, size)) {
    w.sinkFailed = true;
    // Does not return: it goes through OnError to the setjmp, so no later bytes reach the sink.
    png_error(png, "write failed");
  }
}

void Flush(png_structp) {}

// A stream as a sink: the errno of its first failed write.
struct Stream {
  FILE* file;
  int error = 0;
};

bool StreamSink(void* context, const uint8_t* data, size_t size) {
  Stream& s = *static_cast<Stream*>(context);
  // Cleared so that an older error is not blamed for this write; a short write that leaves it at 0
  // counts as EIO.
  errno = 0;
  if (fwrite(data, 1, size, s.file) == size) return true;
  s.error = errno ? errno : EIO;
  return false;
}

}  // namespace

Result WriteFrame(Sink sink, void* context, const uint8_t* frame, const uint8_t* dac6, std::string* message) {
  Writing w{sink, context};
  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &w, OnError, OnWarning, &w, Allocate, Release);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // survives the longjmp
  if (ok && setjmp(png_jmpbuf(png))) ok = false;  // libpng reports every failure by longjmp
  if (ok) {
    png_set_write_fn(png, &w, Put, Flush);
    png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i)
      colours[i] = {Widen6(dac6[3 * i]), Widen6(dac6[3 * i + 1]), Widen6(dac6[3 * i + 2])};
    png_set_PLTE(png, info, colours, kPaletteEntries);
    // 320 / 6 is 53.3 units across and 200 / 5 is 40 down, which is 4:3.
    png_set_pHYs(png, info, kPixelsPerUnitX, kPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < kFrameHeight; ++y) png_write_row(png, const_cast<uint8_t*>(frame + y * kFrameWidth));
    png_write_end(png, info);
  }
  // Taken before the destroy call, which sets both pointers to null.
  const bool created = png && info;
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (ok) return Result::kWritten;
  // Tested first: a refusing sink also leaves the libpng message "write failed", which tells less
  // than the sink's own cause.
  if (w.sinkFailed) return Result::kSinkFailed;
  if (!created || w.outOfMemory) return Result::kOutOfMemory;
  if (message) *message = w.message;
  return Result::kFailed;
}

bool WriteFrame(FILE* file, const uint8_t* frame, const uint8_t* dac6, std::string& error) {
  Stream stream{file};
  std::string message;
  Result result = WriteFrame(StreamSink, &stream, frame, dac6, &message);
  // Bytes can still sit in the stream's buffer after fwrite took them, so a full disk may show
  // only here.
  if (result == Result::kWritten && fflush(file) != 0) {
    stream.error = errno;
    result = Result::kSinkFailed;
  }
  switch (result) {
    case Result::kWritten: return true;
    case Result::kSinkFailed: error = std::string("cannot write: ") + strerror(stream.error); break;
    case Result::kOutOfMemory: error = "out of memory"; break;
    case Result::kFailed: error = "libpng: " + message; break;
  }
  return false;
}

}  // namespace mask13::png
