# 64-bit ARM (g++-aarch64-linux-gnu), linked statically.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MASK13_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
