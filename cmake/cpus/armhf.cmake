# 32-bit ARM with hardware floating point, as Debian's armhf (g++-arm-linux-gnueabihf), linked statically.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MASK13_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
