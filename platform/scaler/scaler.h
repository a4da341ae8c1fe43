// The scale that puts the 320 x 200 mode 13h picture in a window of any
// size, in the window's own pixels: sharp, by the rule of sharp_rule.h, or
// as a VGA monitor's scan lines, by the rule of scan_lines.h.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame.h"
#include "platform/scaler/scan_lines.h"
#include "platform/scaler/sharp_rule.h"

namespace mask13::scaler {

// The first window: the largest whole multiple of 320 x 240 that fits in
// nine tenths of the display's usable area, leaving room for the window's
// frame and the desktop's panels; never less than one.
int InitialScale(int usableW, int usableH);

// The sharp scale along one axis (MapAxis in sharp_rule.h), from `from`
// frame pixels to `to` output pixels.
struct AxisMap {
  std::vector<int16_t> source;
  std::vector<uint16_t> weight;  // 1..256
};
AxisMap MapAxis(int from, int to);

// weight / 256 of `a` and the rest of `b`, each of the four 8-bit channels
// of a 32-bit pixel on its own; a colour mixed with itself stays exact.
constexpr uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t rest = 256 - weight;
  const uint32_t even = ((a & 0x00FF00FFu) * weight + (b & 0x00FF00FFu) * rest) >> 8;
  const uint32_t odd = (((a >> 8) & 0x00FF00FFu) * weight + ((b >> 8) & 0x00FF00FFu) * rest) >> 8;
  return (even & 0x00FF00FFu) | (odd & 0x00FF00FFu) << 8;
}

// A drawable area of 32-bit pixels with 8-bit channels, in whatever order
// the display keeps them.
struct Target {
  uint32_t* pixels;
  int pitch;  // bytes from one row to the next
  int w, h;
};

// How the picture looks: sharp blocks, or a VGA monitor's 400 lines.
enum class Look { kSharp, kScanLines };

// Draws frames into a target, one pass per frame. Sharp, each frame row is
// scaled once through the palette, and every output row that shows it whole
// is a copy of it; as scan lines, each output row is its frame row scaled
// through the palette as toned for the row's swing. Only what changed since
// the last draw is drawn again.
class Scaler {
 public:
  explicit Scaler(Look look = Look::kSharp) : look_(look) {}

  // `colour` holds the 256 palette entries as the target's pixels. `whole`
  // draws everything, the black bars around the picture too (the target is
  // new, or lost what it held); otherwise the target is taken to hold the
  // last draw, and only the output pixels that show frame pixels or colours
  // that changed are drawn. Returns the area drawn, empty if nothing changed.
  Rect Draw(const uint8_t* screen, const uint32_t* colour, uint32_t black, const Target& target, bool whole);
  // Where the picture lies in the last target drawn.
  const Rect& picture() const { return picture_; }
  // Whether the scan lines were asked for and the last target's picture has
  // fewer than kLeastScanRows rows: it is drawn sharp.
  bool sharpInstead() const { return look_ == Look::kScanLines && !scanning_; }

 private:
  static uint32_t* Row(const Target& target, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) + int64_t(y) * target.pitch);
  }
  // The maps for a target of w x h.
  void Prepare(int w, int h);
  // The frame rows and columns that changed since the last draw, as
  // [y0, y1] x [x0, x1]; false when none did.
  bool ChangedArea(const uint8_t* screen, int& x0, int& x1, int& y0, int& y1) const;
  // The black around the picture.
  void DrawBars(uint32_t black, const Target& target) const;
  // Output columns [ox0, ox1) of the picture's rows [oy0, oy1).
  void DrawPicture(const uint8_t* screen, const Target& target, int ox0, int ox1, int oy0, int oy1);
  // The scan lines' output rows [oy0, oy1), columns [ox0, ox1).
  void DrawScanLines(const uint8_t* screen, const Target& target, int ox0, int ox1, int oy0, int oy1);
  // The palette as each swing of the scan lines tones it.
  void TonePalettes(const uint32_t* colour);
  // Frame row `row` through `colour` into output columns [x0, x1).
  void ScaleRow(const uint8_t* screen, int row, int x0, int x1, const uint32_t* colour, uint32_t* out) const;

  Look look_;
  bool scanning_ = false;  // drawn as scan lines: asked for, and the picture is tall enough
  int w_ = -1, h_ = -1;  // the target size the maps are for
  Rect picture_ = {0, 0, 0, 0};
  AxisMap columns_, rows_;
  // The first and last output column (row) that shows each frame column (row).
  std::vector<int> firstColumn_, lastColumn_, firstRow_, lastRow_;
  std::vector<int> blendedColumns_;  // the output columns that mix two frame columns
  std::vector<uint32_t> scaled_[2];  // frame rows scaled across, by the row's parity
  uint8_t lastScreen_[kFrameBytes];  // what the target shows
  uint32_t lastColour_[kPaletteEntries];
  // The scan lines: the swings the rows take, each row's among them, each
  // swing's channel table (256 a swing) and toned palette (256 a swing).
  std::vector<int16_t> swings_;
  std::vector<uint16_t> rowSwing_;
  std::vector<uint8_t> tone_;
  std::vector<uint32_t> toned_;
};

}  // namespace mask13::scaler
