#include "tools/facecap/capture.h"

#include <cgif.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

#include "platform/host/frame_png.h"

namespace mask13::capture {

std::string Sha256Hex(const uint8_t* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest needs nothing of the system's OpenSSL configuration, and
  // reading it can load modules (TLS settings among them) that keep memory to
  // the end of the process: OpenSSL starts once here without it, before any
  // digest would make it read the file.
  static const bool started = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
  if (!started) throw std::bad_alloc();
  // SHA-256 is always there; a digest fails only for want of memory.
  if (!EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr)) throw std::bad_alloc();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

void WidenPalette(const uint8_t* dac6, uint8_t* rgb8) {
  for (int i = 0; i < 768; ++i) rgb8[i] = Widen6(dac6[i]);
}

void ToRgb(const uint8_t* frame, const uint8_t* dac6, uint8_t* rgb) {
  uint8_t palette[768];
  WidenPalette(dac6, palette);
  for (int p = 0; p < kFrameBytes; ++p) memcpy(rgb + 3 * p, palette + 3 * frame[p], 3);
}

namespace {

std::string OutOfMemory(const std::string& name) { return "out of memory while writing " + name; }

// cgif 0.3 uses its allocations unchecked and crashes when one fails. Before
// each call into it, a block well above what it takes at once for a 320 x 200
// frame (under 1 MB: the frame queue and the LZW tables) is allocated and
// given back, so that it never meets a failing allocation; when the block
// cannot be had, the output runs out of memory on this side of the call.
constexpr size_t kCgifHeadroom = size_t(2) << 20;
void* volatile headroom;  // volatile: the allocation is not optimised away

bool CgifHasRoom() {
  headroom = malloc(kCgifHeadroom);
  if (!headroom) return false;
  free(headroom);
  headroom = nullptr;
  return true;
}

// A PNG's bytes into its output; the first failure is kept for the one line.
struct PngOutput {
  Output* out;
  std::string* error;
  bool outOfMemory = false;
};

bool PngSink(void* context, const uint8_t* data, size_t size) {
  PngOutput& p = *static_cast<PngOutput*>(context);
  try {
    return p.out->Write(data, size, *p.error);
  } catch (const std::bad_alloc&) {
    p.outOfMemory = true;
    return false;
  }
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* frame, const uint8_t* dac6, std::string& error) {
  Output out(path);
  if (!out.Open(error)) return false;
  PngOutput sink{&out, &error};
  const png::Result result = png::WriteFrame(PngSink, &sink, frame, dac6);
  if (result == png::Result::kWritten) return out.Finish(error);
  // A failed write has set its own error.
  if (result == png::Result::kOutOfMemory || sink.outOfMemory) error = OutOfMemory(out.Name());
  return false;
}

GifWriter::~GifWriter() { Abandon(); }

int GifWriter::Put(void* self, const uint8_t* data, size_t size) {
  GifWriter& g = *static_cast<GifWriter*>(self);
  if (g.writeFailed_ || g.outOfMemory_ || !g.out_.IsOpen()) return -1;  // one failure is enough
  try {
    if (g.out_.Write(data, size, g.writeError_)) return 0;
    g.writeFailed_ = true;
  } catch (const std::bad_alloc&) {
    g.outOfMemory_ = true;
  }
  return -1;
}

bool GifWriter::Failed(int result, std::string& error) {
  error = writeFailed_                                          ? writeError_
          : outOfMemory_ || result == CGIF_EALLOC || !gif_     ? OutOfMemory(out_.Name())
                                                                : out_.Name() + ": cannot write: cgif error " +
                                                                     std::to_string(result);
  Abandon();
  return false;
}

void GifWriter::Abandon() {
  if (gif_) {
    out_.Abandon();  // the frames still queued go nowhere
    // Without room cgif would crash in its clean-up; its memory is left to the process's end.
    if (CgifHasRoom()) cgif_close(static_cast<CGIF*>(gif_));
    gif_ = nullptr;
  }
  out_.Abandon();
}

bool GifWriter::Begin(const uint8_t* dac6, std::string& error) {
  if (!out_.IsOpen() && !out_.Open(error)) return false;
  // Entries of equal colour become one: the effect's 255 entries hold 127
  // colours, and one index per colour keeps LZW's strings the same wherever
  // the colour recurs. Every pixel keeps its colour exactly.
  uint8_t wide[768];
  WidenPalette(dac6, wide);
  colours_ = 0;
  for (int i = 0; i < 256; ++i) {
    int j = 0;
    while (j < colours_ && memcmp(palette_ + 3 * j, wide + 3 * i, 3) != 0) ++j;
    if (j == colours_) memcpy(palette_ + 3 * colours_++, wide + 3 * i, 3);
    index_[i] = uint8_t(j);
  }
  pixels_.resize(kFrameBytes);
  CGIF_Config config = {};
  config.pGlobalPalette = palette_;
  config.pWriteFn = Put;
  config.pContext = this;
  config.attrFlags = CGIF_ATTR_IS_ANIMATED;
  config.width = kFrameWidth;
  config.height = kFrameHeight;
  // With fewer than 256 colours, the index after the last is free: cgif marks
  // the pixels that equal the frame before with it, and they stay as they were.
  config.numGlobalPaletteEntries = uint16_t(colours_);
  config.numLoops = CGIF_INFINITE_LOOP;
  if (CgifHasRoom()) gif_ = cgif_newgif(&config);
  return gif_ || Failed(CGIF_EALLOC, error);
}

void GifWriter::CodeChanges() {
  // A pixel equal to the frame before may be stored either way, as its
  // index or as transparent: it keeps its index where that goes on with
  // the pixel stored before it or joins a changed pixel of the same colour
  // after it, so LZW meets longer runs. Outside the window of changed
  // pixels everything is transparent, so the window cgif finds is exactly
  // that window.
  const uint8_t clear = uint8_t(colours_);
  coded_.assign(kFrameBytes, clear);
  int top = kFrameHeight, bottom = -1, left = kFrameWidth, right = -1;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      if (pixels_[y * kFrameWidth + x] != shown_[y * kFrameWidth + x]) {
        if (y < top) top = y;
        bottom = y;
        if (x < left) left = x;
        if (x > right) right = x;
      }
  uint8_t last = clear;  // what was stored for the pixel before
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const int p = y * kFrameWidth + x;
      const uint8_t colour = pixels_[p];
      const bool changed = colour != shown_[p];
      const bool nextJoins = x < right && pixels_[p + 1] == colour && pixels_[p + 1] != shown_[p + 1];
      last = coded_[p] = changed || last == colour || nextJoins ? colour : clear;
    }
}

bool GifWriter::Add(const uint8_t* frame, const uint8_t* dac6, uint16_t delay, std::string& error) try {
  if (!gif_ && !Begin(dac6, error)) return false;
  for (int p = 0; p < kFrameBytes; ++p) pixels_[p] = index_[frame[p]];
  CGIF_FrameConfig fc = {};
  fc.pImageData = pixels_.data();
  fc.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
  if (colours_ < 256 && !shown_.empty()) {  // the first frame is stored whole
    CodeChanges();
    fc.pImageData = coded_.data();
    fc.attrFlags = CGIF_FRAME_ATTR_HAS_SET_TRANS;
    fc.transIndex = uint8_t(colours_);
  }
  shown_ = pixels_;
  fc.delay = delay;
  if (!CgifHasRoom()) return Failed(CGIF_EALLOC, error);
  const int added = cgif_addframe(static_cast<CGIF*>(gif_), &fc);
  return added == CGIF_OK || Failed(added, error);
} catch (const std::bad_alloc&) {
  outOfMemory_ = true;
  return Failed(CGIF_EALLOC, error);
}

bool GifWriter::Finish(std::string& error) {
  if (!gif_) {
    error = out_.Name() + ": no frames";
    return false;
  }
  if (!CgifHasRoom()) return Failed(CGIF_EALLOC, error);
  const int closed = cgif_close(static_cast<CGIF*>(gif_));
  gif_ = nullptr;
  if (closed != CGIF_OK) return Failed(closed, error);
  return out_.Finish(error);
}

}  // namespace mask13::capture
