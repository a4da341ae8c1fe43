# Cross-building for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix): the posix flavour, whose C++ runtime has
# std::thread, linked statically so that each program runs alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MASK13_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MASK13_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MASK13_MINGW}-g++-posix)
set(CMAKE_ASM_COMPILER ${MASK13_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${MASK13_MINGW}-windres)
# Libraries and headers come from the mingw tree alone; programs that run
# during the build (the DOS build's clang) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MASK13_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib as libz.a, not the import library of its DLL.
set(ZLIB_USE_STATIC_LIBS ON)
