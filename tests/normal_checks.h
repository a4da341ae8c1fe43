// What the normals' tests check a vector by: its three parts and the unused
// fourth, which start-up and the rotation leave 0.
#pragma once
#include <gtest/gtest.h>

#include "engine/normals.h"

namespace mask13::test {

inline void ExpectVector(const Normal& n, int32_t x, int32_t y, int32_t z, const char* what) {
  EXPECT_EQ(n.x, x) << what;
  EXPECT_EQ(n.y, y) << what;
  EXPECT_EQ(n.z, z) << what;
  EXPECT_EQ(n.unused, 0) << what;
}

}  // namespace mask13::test
