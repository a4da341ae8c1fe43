# IBM Z, big-endian (g++-s390x-linux-gnu), linked statically.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(MASK13_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
