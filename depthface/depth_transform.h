// depthface's transform: two axes, the x turn the other way round, and each
// vertex's shade from its view depth, nearer being brighter.
#pragma once

namespace mask13::depthface {

// viewVertices, sx, sy and attr1 (the depth shade) of every vertex. First in every frame.
void TransformMesh();

}  // namespace mask13::depthface
