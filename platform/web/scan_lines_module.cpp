// The VGA monitor's look for the page (&crt): a small module of its own,
// which the page fetches only when the look is asked for. It is the shared
// scaler's look (scan_lines.h) with the sharp columns (sharp_rule.h), as the
// desktop's window draws it: the page copies each frame into frame(), and
// row() draws an output row of the picture, which the page hands to its
// canvases as it stands in this module's memory.
#include "engine/frame.h"
#include "platform/scaler/scan_lines.h"
#include "platform/scaler/sharp_rule.h"

#define MASK13_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// The longest picture side the page draws, as the main module's map_axis takes.
constexpr int32_t kMostOutput = 32767;
constexpr uint32_t kPageBytes = 65536;

uint32_t frame[mask13::kFrameBytes];  // red, green, blue and alpha bytes, as the main module's picture()
int16_t columnSource[kMostOutput];
uint16_t columnWeight[kMostOutput];
int16_t rows[2 * kMostOutput];  // each output row's frame row, then 256 each (map_axis's form)
int16_t swings[kMostOutput];
// Each swing's tone (from -256 to 256), made when a picture first has it.
constexpr int kSwings = 2 * mask13::scaler::kSwingOne + 1;
uint8_t tones[kSwings][256];
bool toneMade[kSwings];
int32_t width, height;  // of the picture the maps are for
uint32_t* picture;      // width x height, past the static data, in memory grown for it

// A frame pixel's colour channels as a row of the given tone shows them; alpha as it is.
uint32_t Toned(uint32_t colour, const uint8_t* tone) {
  return (colour & 0xFF000000u) | uint32_t(tone[colour >> 16 & 0xFF]) << 16 |
         uint32_t(tone[colour >> 8 & 0xFF]) << 8 | tone[colour & 0xFF];
}

}  // namespace

extern "C" uint8_t __heap_base;

MASK13_EXPORT("frame") uint32_t* Frame() { return frame; }

// The look on a picture w x h device pixels: where its pixels are (w x h,
// red, green, blue and alpha bytes); 0 where h is below the 800 rows the
// lines need, either side is out of range, or no memory is left for it.
// The memory may have grown: views of it made before are stale.
MASK13_EXPORT("look") uint32_t* Look(int32_t w, int32_t h) {
  width = height = 0;
  if (w < 1 || w > kMostOutput || h < mask13::scaler::kLeastScanRows || h > kMostOutput) return nullptr;
  const uint32_t base = (uint32_t(uintptr_t(&__heap_base)) + 15) & ~15u;
  const uint64_t end = uint64_t(base) + 4 * uint64_t(w) * uint64_t(h);
  const uint64_t have = uint64_t(__builtin_wasm_memory_size(0)) * kPageBytes;
  if (end > have && __builtin_wasm_memory_grow(0, (end - have + kPageBytes - 1) / kPageBytes) == ~uintptr_t(0))
    return nullptr;
  mask13::scaler::MapAxis(mask13::kFrameWidth, w, columnSource, columnWeight);
  for (int32_t y = 0; y < h; ++y) {
    const mask13::scaler::ScanRow row = mask13::scaler::MapScanRow(y, h);
    rows[y] = row.source;
    rows[h + y] = 256;
    swings[y] = row.swing;
    uint8_t* const tone = tones[row.swing + mask13::scaler::kSwingOne];
    bool& made = toneMade[row.swing + mask13::scaler::kSwingOne];
    for (int c = 0; !made && c < 256; ++c) tone[c] = mask13::scaler::Toned(c, row.swing);
    made = true;
  }
  width = w;
  height = h;
  picture = reinterpret_cast<uint32_t*>(uintptr_t(base));
  return picture;
}

// The rows' map for the picture look() was last given, in the form of the
// main module's map_axis(200, h): each row's frame row, then 256 each.
MASK13_EXPORT("map_axis") const int16_t* MapRows(int32_t, int32_t h) { return h == height ? rows : nullptr; }

// Output columns x0 to x1 - 1 of output row y, from frame(): each frame
// pixel toned as the row shows it, then, where a column mixes two, the two
// toned colours mixed byte by byte.
MASK13_EXPORT("row") void Row(int32_t y, int32_t x0, int32_t x1) {
  if (y < 0 || y >= height || x0 < 0 || x1 > width) __builtin_trap();
  const uint8_t* const tone = tones[swings[y] + mask13::scaler::kSwingOne];
  const uint32_t* in = frame + rows[y] * mask13::kFrameWidth;
  uint32_t* out = picture + y * width;
  for (int32_t x = x0; x < x1; ++x) {
    const uint32_t p = Toned(in[columnSource[x]], tone);
    const uint16_t share = columnWeight[x];
    if (share == 256) {
      out[x] = p;
      continue;
    }
    const uint32_t q = Toned(in[columnSource[x] + 1], tone);
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
      mixed |= ((p >> shift & 0xFF) * share + (q >> shift & 0xFF) * (256u - share)) >> 8 << shift;
    out[x] = mixed;
  }
}
