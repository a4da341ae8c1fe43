// litface's light: each vertex as bright as its turned normal lies along the view axis.
#pragma once

namespace mask13::litface {

// attr1 of every screen vertex <- |rotated normal z| + 100. Every frame, after RotateNormals.
void ComputeLightIntensity();

}  // namespace mask13::litface
