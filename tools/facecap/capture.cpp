#include "tools/facecap/capture.h"

#include <cgif.h>
#include <openssl/evp.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>


namespace mask13::capture {

std::string Sha256Hex(const uint8_t* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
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

std::string TempName(const std::string& path) { return path + ".part" + std::to_string(getpid()); }

std::string Why(const std::string& path, const char* what) {
  return path + ": " + what + (errno ? std::string(": ") + strerror(errno) : std::string());
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* frame, const uint8_t* dac6, std::string& error) {
  const std::string temp = TempName(path);
  errno = 0;
  FILE* file = fopen(temp.c_str(), "wb");
  if (!file) {
    error = Why(path, "cannot create");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // survives the longjmp
  if (ok && setjmp(png_jmpbuf(png))) ok = false;  // libpng reports write errors by longjmp
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i)
      colours[i] = {Widen6(dac6[3 * i]), Widen6(dac6[3 * i + 1]), Widen6(dac6[3 * i + 2])};
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < kFrameHeight; ++y) png_write_row(png, const_cast<uint8_t*>(frame + y * kFrameWidth));
    png_write_end(png, info);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  errno = 0;
  if (fclose(file) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  error = Why(path, "cannot write");
  unlink(temp.c_str());
  return false;
}

GifWriter::~GifWriter() { Abandon(); }

void GifWriter::Abandon() {
  if (gif_) cgif_close(static_cast<CGIF*>(gif_));
  gif_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

bool GifWriter::Add(const uint8_t* frame, const uint8_t* dac6, uint16_t delay, std::string& error) {
  if (!gif_) {
    temp_ = TempName(path_);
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
    config.path = temp_.c_str();
    config.attrFlags = CGIF_ATTR_IS_ANIMATED;
    config.width = kFrameWidth;
    config.height = kFrameHeight;
    // With fewer than 256 colours, the index after the last is free: cgif marks
    // the pixels that equal the frame before with it, and they stay as they were.
    config.numGlobalPaletteEntries = uint16_t(colours_);
    config.numLoops = CGIF_INFINITE_LOOP;
    errno = 0;
    gif_ = cgif_newgif(&config);
    if (!gif_) {
      error = Why(path_, "cannot create");
      unlink(temp_.c_str());
      temp_.clear();
      return false;
    }
  }
  for (int p = 0; p < kFrameBytes; ++p) pixels_[p] = index_[frame[p]];
  CGIF_FrameConfig fc = {};
  fc.pImageData = pixels_.data();
  fc.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
  if (colours_ < 256 && !shown_.empty()) {  // the first frame is stored whole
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
    fc.pImageData = coded_.data();
    fc.attrFlags = CGIF_FRAME_ATTR_HAS_SET_TRANS;
    fc.transIndex = clear;
  }
  shown_ = pixels_;
  fc.delay = delay;
  errno = 0;
  if (cgif_addframe(static_cast<CGIF*>(gif_), &fc) != CGIF_OK) {
    error = Why(path_, "cannot write");
    Abandon();
    return false;
  }
  return true;
}

bool GifWriter::Finish(std::string& error) {
  if (!gif_) {
    error = path_ + ": no frames";
    return false;
  }
  errno = 0;
  const int closed = cgif_close(static_cast<CGIF*>(gif_));
  gif_ = nullptr;
  if (closed != CGIF_OK || rename(temp_.c_str(), path_.c_str()) != 0) {
    error = Why(path_, "cannot write");
    Abandon();
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace mask13::capture
