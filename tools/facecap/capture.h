// What facecap makes of a run: frame hashes, indexed PNGs, an animated GIF
// and raw RGB frames. Every writer goes through an Output, so a failed write
// leaves nothing under the output's name that looks complete.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/driver.h"
#include "engine/frame.h"
#include "tools/facecap/output.h"

namespace mask13::capture {

// Throws std::bad_alloc when the digest cannot get the memory it needs.
std::string Sha256Hex(const uint8_t* data, size_t size);

void WidenPalette(const uint8_t* dac6, uint8_t* rgb8);  // 768 bytes each

// One 8-bit indexed PNG of a frame, its pixels 5:6 as a 4:3 monitor shows
// them, written as an Output. False with `error` set when it cannot be
// written: the output and the cause, or "out of memory while writing PATH".
bool WritePng(const std::string& path, const uint8_t* frame, const uint8_t* dac6, std::string& error);

// The frame expanded to RGB24 through the palette, 192,000 bytes.
void ToRgb(const uint8_t* frame, const uint8_t* dac6, uint8_t* rgb);

// GIF delay of output frame j when every second frame of 70 Hz is kept:
// 20 cs per 7 frames, 35 frames per second.
constexpr uint16_t GifDelay(int j) { return uint16_t((20 * (j + 1)) / 7 - (20 * j) / 7); }

class GifWriter {
 public:
  explicit GifWriter(std::string path) : out_(std::move(path)) {}
  ~GifWriter();
  // Opens the output, before the first frame, so that one that cannot be
  // made is found out at once. False with `error` set.
  bool Open(std::string& error) { return out_.Open(error); }
  // The first frame opens the output and fixes the palette; later frames store
  // only the window that changed, its unchanged pixels transparent where the
  // palette leaves an index free for it, unless their own index makes a longer
  // run. False with `error` set, as WritePng sets it, at the first failure;
  // the output is abandoned then.
  bool Add(const uint8_t* frame, const uint8_t* dac6, uint16_t delay, std::string& error);
  // Completes the file under its name.
  bool Finish(std::string& error);
  bool RefusedTerminal() const { return out_.RefusedTerminal(); }  // after a failed Open

 private:
  static int Put(void* self, const uint8_t* data, size_t size);  // cgif's writes
  // At the first frame: the output opened, the palette fixed, cgif started.
  bool Begin(const uint8_t* dac6, std::string& error);
  // coded_: pixels_ against shown_, the unchanged ones transparent where
  // that does not break a run.
  void CodeChanges();
  bool Failed(int result, std::string& error);
  void Abandon();
  Output out_;
  std::string writeError_;   // the first failed write's
  bool writeFailed_ = false;
  bool outOfMemory_ = false;
  void* gif_ = nullptr;
  uint8_t palette_[768] = {};   // the distinct colours of the first frame's palette
  int colours_ = 0;
  uint8_t index_[256] = {};     // a palette index to the index of its colour
  std::vector<uint8_t> pixels_;  // the frame through index_
  std::vector<uint8_t> shown_;   // the frame before, through index_
  std::vector<uint8_t> coded_;   // what is stored of this frame: an index, or transparent
};

}  // namespace mask13::capture
