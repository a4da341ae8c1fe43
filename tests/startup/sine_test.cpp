#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/sine.h"

namespace mask13 {
namespace {

TEST(SineTable, Landmarks) {
  BuildSineTable();
  struct Case {
    int index;
    int16_t value;
  };
  // The tie at 30 degrees (127.5) is 127, and so are its mirrors.
  const Case cases[] = {{0, 0},     {30, 127},   {87, 255},  {90, 255},   {93, 255},   {150, 127},
                        {179, 4},   {180, 0},    {181, -4},  {210, -127}, {270, -255}, {271, -255},
                        {330, -127}, {359, -4},  {360, 0},   {361, 4},    {390, 127},  {449, 255},
                        {450, 255}};
  for (const Case& c : cases) EXPECT_EQ(sineTable[c.index], c.value) << "entry " << c.index;
}

// Worked out here in floating point: every entry, stored or made by symmetry,
// is 255 x sin(i degrees) to the nearest whole number.
TEST(SineTable, EveryEntryIsTheNearestWholeSine) {
  BuildSineTable();
  for (int i = 0; i < kSineEntries; ++i) {
    const double exact = 255 * std::sin(i * std::numbers::pi / 180);
    EXPECT_LE(std::abs(sineTable[i] - exact), 0.5 + 1e-9) << "entry " << i << ", 255 sin = " << exact;
  }
}

}  // namespace
}  // namespace mask13
