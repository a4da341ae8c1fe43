// The palette: the colours the DAC shows for the frame's 256 indices.
#pragma once

namespace mask13 {

// Loads entries 1..255 of the DAC; entry 0 stays black from the mode switch.
void SetPalette();

}  // namespace mask13
