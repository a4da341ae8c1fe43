#include "platform/scaler/scaler.h"

#include <string.h>

#include <algorithm>

namespace mask13::scaler {

int InitialScale(int usableW, int usableH) {
  const int k = std::min(usableW * 9 / 10 / kAspectWidth, usableH * 9 / 10 / kAspectHeight);
  return std::max(k, 1);
}

AxisMap MapAxis(int from, int to) {
  AxisMap map;
  map.source.resize(size_t(std::max(to, 0)));
  map.weight.resize(map.source.size());
  MapAxis(from, to, map.source.data(), map.weight.data());
  return map;
}

namespace {

// Each output pixel's frame pixels, and the output pixels of each frame pixel.
void Reach(const AxisMap& map, int from, std::vector<int>& first, std::vector<int>& last) {
  first.assign(size_t(from), int(map.source.size()));
  last.assign(size_t(from), -1);
  for (int i = 0; i < int(map.source.size()); ++i) {
    const int s = map.source[size_t(i)], t = s + (map.weight[size_t(i)] != 256);
    first[size_t(s)] = std::min(first[size_t(s)], i);
    first[size_t(t)] = std::min(first[size_t(t)], i);
    last[size_t(s)] = std::max(last[size_t(s)], i);
    last[size_t(t)] = std::max(last[size_t(t)], i);
  }
  // On an output smaller than the frame, some frame pixels show nowhere;
  // theirs is the reach of the nearest shown after (first) and before (last),
  // so that a run of frame pixels reaches from the first of its run's output
  // to the last.
  for (int s = from - 2; s >= 0; --s)
    if (last[size_t(s)] < 0) first[size_t(s)] = first[size_t(s + 1)];
  for (int s = 1; s < from; ++s)
    if (last[size_t(s)] < 0) last[size_t(s)] = last[size_t(s - 1)];
}

// Rows where an edge between two frame rows lies: weight / 256 of `upper`,
// the rest of `lower`, byte by byte. Every channel stays within 16 bits, so
// the compiler can blend many bytes at once.
void MixRows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int bytes, uint16_t weight) {
  const uint16_t rest = uint16_t(256 - weight);
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(uint16_t(upper[i] * weight + lower[i] * rest) >> 8);
}

}  // namespace

void Scaler::Prepare(int w, int h) {
  if (w == w_ && h == h_) return;
  w_ = w;
  h_ = h;
  picture_ = Fit(w, h);
  scanning_ = look_ == Look::kScanLines && picture_.h >= kLeastScanRows;
  columns_ = MapAxis(kFrameWidth, picture_.w);
  rows_ = MapAxis(kFrameHeight, picture_.h);
  swings_.clear();
  rowSwing_.clear();
  if (scanning_) {
    // Each row shows its line's frame row whole; the rows of one swing share a table.
    rowSwing_.resize(size_t(picture_.h));
    for (int y = 0; y < picture_.h; ++y) {
      const ScanRow row = MapScanRow(y, picture_.h);
      rows_.source[size_t(y)] = row.source;
      rows_.weight[size_t(y)] = 256;
      size_t at = 0;
      while (at < swings_.size() && swings_[at] != row.swing) ++at;
      if (at == swings_.size()) swings_.push_back(row.swing);
      rowSwing_[size_t(y)] = uint16_t(at);
    }
    tone_.resize(swings_.size() * 256);
    for (size_t k = 0; k < swings_.size(); ++k)
      for (int c = 0; c < 256; ++c) tone_[k * 256 + size_t(c)] = Toned(c, swings_[k]);
    toned_.resize(swings_.size() * kPaletteEntries);
  }
  Reach(columns_, kFrameWidth, firstColumn_, lastColumn_);
  Reach(rows_, kFrameHeight, firstRow_, lastRow_);
  blendedColumns_.clear();
  for (int x = 0; x < picture_.w; ++x)
    if (columns_.weight[size_t(x)] != 256) blendedColumns_.push_back(x);
  for (std::vector<uint32_t>& row : scaled_) row.assign(size_t(picture_.w), 0);
}

void Scaler::ScaleRow(const uint8_t* screen, int row, int x0, int x1, const uint32_t* colour, uint32_t* out) const {
  const uint8_t* in = screen + row * kFrameWidth;
  const int16_t* source = columns_.source.data();
  for (int x = x0; x < x1; ++x) out[x] = colour[in[source[x]]];
  // An edge crosses these: the right-hand neighbour fills the rest.
  for (int x : blendedColumns_) {
    if (x < x0 || x >= x1) continue;
    const int s = source[x];
    out[x] = Mix(colour[in[s]], colour[in[s + 1]], columns_.weight[size_t(x)]);
  }
}

bool Scaler::ChangedArea(const uint8_t* screen, int& x0, int& x1, int& y0, int& y1) const {
  auto rowChanged = [&](int y) {
    return memcmp(screen + y * kFrameWidth, lastScreen_ + y * kFrameWidth, kFrameWidth) != 0;
  };
  y0 = 0;
  y1 = kFrameHeight - 1;
  while (y0 < kFrameHeight && !rowChanged(y0)) ++y0;
  if (y0 == kFrameHeight) return false;
  while (!rowChanged(y1)) --y1;
  x0 = kFrameWidth;
  x1 = -1;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t *now = screen + y * kFrameWidth, *was = lastScreen_ + y * kFrameWidth;
    int a = 0, b = kFrameWidth - 1;
    while (a < x0 && now[a] == was[a]) ++a;
    while (b > x1 && now[b] == was[b]) --b;
    x0 = std::min(x0, a);
    x1 = std::max(x1, b);
  }
  return true;
}

void Scaler::DrawBars(uint32_t black, const Target& target) const {
  const Rect& p = picture_;
  for (int y = 0; y < target.h; ++y) {
    uint32_t* r = Row(target, y);
    if (y < p.y || y >= p.y + p.h) {
      std::fill(r, r + target.w, black);
    } else {
      std::fill(r, r + p.x, black);
      std::fill(r + p.x + p.w, r + target.w, black);
    }
  }
}

void Scaler::DrawPicture(const uint8_t* screen, const Target& target, int ox0, int ox1, int oy0, int oy1) {
  int scaledRow[2] = {-1, -1};  // which frame row each of scaled_ holds
  auto scaled = [&](int s) {
    uint32_t* out = scaled_[s & 1].data();
    if (scaledRow[s & 1] != s) {
      ScaleRow(screen, s, ox0, ox1, lastColour_, out);
      scaledRow[s & 1] = s;
    }
    return out;
  };
  const size_t bytes = size_t(ox1 - ox0) * 4;
  for (int y = oy0; y < oy1; ++y) {
    const int s = rows_.source[size_t(y)];
    const uint16_t weight = rows_.weight[size_t(y)];
    uint32_t* out = Row(target, picture_.y + y) + picture_.x + ox0;
    const uint32_t* upper = scaled(s) + ox0;
    if (weight == 256) {
      memcpy(out, upper, bytes);
    } else {
      const uint32_t* lower = scaled(s + 1) + ox0;
      MixRows(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower),
              reinterpret_cast<uint8_t*>(out), int(bytes), weight);
    }
  }
}

void Scaler::TonePalettes(const uint32_t* colour) {
  // Each of a pixel's four channels on its own, whatever order the target
  // keeps them in: 0 and 255 stay, so black and an opaque alpha do too.
  for (size_t k = 0; k < swings_.size(); ++k) {
    const uint8_t* tone = &tone_[k * 256];
    uint32_t* out = &toned_[k * kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
      const uint32_t c = colour[i];
      out[i] = uint32_t(tone[c & 0xFF]) | uint32_t(tone[c >> 8 & 0xFF]) << 8 | uint32_t(tone[c >> 16 & 0xFF]) << 16 |
               uint32_t(tone[c >> 24]) << 24;
    }
  }
}

void Scaler::DrawScanLines(const uint8_t* screen, const Target& target, int ox0, int ox1, int oy0, int oy1) {
  for (int y = oy0; y < oy1; ++y)
    ScaleRow(screen, rows_.source[size_t(y)], ox0, ox1, &toned_[size_t(rowSwing_[size_t(y)]) * kPaletteEntries],
             Row(target, picture_.y + y) + picture_.x);
}

Rect Scaler::Draw(const uint8_t* screen, const uint32_t* colour, uint32_t black, const Target& target,
                  bool whole) {
  const bool resized = target.w != w_ || target.h != h_;
  Prepare(target.w, target.h);
  const Rect& p = picture_;
  whole = whole || resized || memcmp(colour, lastColour_, sizeof lastColour_) != 0;
  // The frame rows and columns that changed: [y0, y1] x [x0, x1].
  int y0 = 0, y1 = kFrameHeight - 1, x0 = 0, x1 = kFrameWidth - 1;
  if (!whole && !ChangedArea(screen, x0, x1, y0, y1)) return {p.x, p.y, 0, 0};
  memcpy(lastScreen_, screen, sizeof lastScreen_);
  memcpy(lastColour_, colour, sizeof lastColour_);
  if (whole) DrawBars(black, target);
  if (whole && scanning_) TonePalettes(colour);
  // The output pixels that show the changed frame pixels.
  const int ox0 = firstColumn_[size_t(x0)], ox1 = lastColumn_[size_t(x1)] + 1;
  const int oy0 = firstRow_[size_t(y0)], oy1 = lastRow_[size_t(y1)] + 1;
  if (ox1 <= ox0 || oy1 <= oy0) return {p.x, p.y, 0, 0};  // only frame pixels that show nowhere changed
  if (scanning_)
    DrawScanLines(screen, target, ox0, ox1, oy0, oy1);
  else
    DrawPicture(screen, target, ox0, ox1, oy0, oy1);
  if (whole) return {0, 0, target.w, target.h};
  return {p.x + ox0, p.y + oy0, ox1 - ox0, oy1 - oy0};
}

}  // namespace mask13::scaler
