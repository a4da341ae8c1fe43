# 32-bit x86 (g++-i686-linux-gnu), linked statically.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MASK13_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
