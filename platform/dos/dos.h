// What the DOS programs' own start-up needs of the machine beyond platform.h.
#pragma once

namespace mask13::dos {

// Text up to its zero byte to standard error (DOS 40h on handle 2), no line end added.
void WriteError(const char* text);

}  // namespace mask13::dos
