/*
 * Checks the sine table against picked entries from 0 to 450, then against its own mirror images,
 * after building it once.
 */
#include <gtest/gtest.h>

#include "engine/sine.h"

namespace mask13 {
namespace {

TEST(SineTable, LandmarksAndSymmetry) {
  BuildSineTable();
  struct Case {
    int index;
    int16_t value;
  };
  const Case cases[] = {{0, 0},     {30, 127},  {87, 255},   {90, 255},  {93, 255},  {150, 127},
                        {179, 4},   {180, 0},   {181, -4},   {210, -127}, {270, -255}, {271, -255},
                        {330, -127}, {359, -4}, {360, 0},    {361, 4},   {449, 255}, {450, 255}};
  for (const Case& c : cases) EXPECT_EQ(sineTable[c.index], c.value) << "entry " << c.index;
  // At k = 90 the offsets reach 270 from both sides and 450, the highest picked entry.
  for (int k = 0; k <= 90; ++k) {
    EXPECT_EQ(sineTable[180 - k], sineTable[k]);
    EXPECT_EQ(sineTable[180 + k], -sineTable[k]);
    EXPECT_EQ(sineTable[360 - k], -sineTable[k]);
    EXPECT_EQ(sineTable[360 + k], sineTable[k]);
  }
}

}  // namespace
}  // namespace mask13
