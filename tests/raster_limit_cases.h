// The triangles at the raster limits that the host's rasterizer check
// (tests/hardening) and the DOS build's row-loop check (tests/dos) both draw.
#pragma once
#include <stdint.h>

#include "tests/oracle/reference_raster.h"

namespace mask13::fuzz {

// Triangles on and just past every limit: the frame's edges, 16-bit values
// that stand for negative screen positions, words with their upper half set,
// and a triangle as tall as 16 bits allow. An input that a fuzz target once
// failed on joins these tables as the target printed it.
inline const ShadedInput kShadedEdges[] = {
    {{1, 318, 160}, {0, 200, 100}, {0, 65535, 128}},
    {{318, 1, 2}, {200, 0, 199}, {255, 0, 255}},
    {{0, 319, 160}, {0, 199, 200}, {10, 20, 30}},
    {{1, 319, 318}, {0, 100, 200}, {40, 41, 42}},
    {{160, 65535, 300}, {5, 100, 150}, {100, 200, 150}},
    {{65530, 10, 20}, {65535, 5, 150}, {3, 200, 99}},
    {{160, 100, 220}, {0, 65535, 30000}, {1, 254, 128}},
    {{0x10000 + 20, 10, 30}, {10, 0x20014, 20}, {0x7FFFFFFF, int32_t(0x80000000), -1}},
    {{-1, -2, -3}, {-1, 0, 201}, {-1, 0, 65536}},
    {{50, 60, 70}, {199, 200, 201}, {12, 34, 56}},
};

inline const TexturedInput kTexturedEdges[] = {
    {{1, 318, 160}, {0, 200, 100}, {0, 127, 64}, {127, 0, 64}},
    {{10, 300, 150}, {20, 30, 190}, {128, 255, 65535}, {-1, 0x7FFFFFFF, 127}},
    {{0, 319, 160}, {0, 199, 200}, {0, 127, 0}, {0, 0, 127}},
    {{65535, 10, 330}, {65530, 5, 150}, {5, 120, 60}, {60, 5, 120}},
    {{160, 100, 220}, {0, 65535, 30000}, {1, 126, 127}, {0, 64, 127}},
    {{0x10000 + 20, 10, 30}, {10, 0x20014, 20}, {int32_t(0x80000000), 200, 127}, {-128, 127, 0}},
    {{50, 60, 70}, {199, 200, 201}, {12, 34, 56}, {120, 110, 100}},
};

}  // namespace mask13::fuzz
