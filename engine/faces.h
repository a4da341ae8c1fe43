// Hidden surfaces by drawing order alone: the faces sorted far to near and
// painted in that order over the background.
#pragma once
#include <stdint.h>

namespace mask13 {

// Keys each face by the sum of its corners' view z and orders drawOrder by
// falling key; equal keys keep their index order.
void SortFaces();
// Hands the 91 faces, far to near, to the program's rasterizer.
void DrawFaces();

// SortFaces' ordering: `order`, a permutation of the faces 0..count-1 (count at
// most the face count), sorted by falling keys[order[i]], equal keys by rising face.
void OrderByFallingKey(const int16_t* keys, uint16_t* order, int count);

}  // namespace mask13
