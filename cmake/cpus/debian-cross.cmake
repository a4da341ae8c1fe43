# What the toolchain files beside this one share: Debian's cross compiler for
# MASK13_TRIPLET (g++-<triplet>), its own C library and headers alone, and
# programs linked statically, so that qemu-user runs them with no foreign
# libraries installed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${MASK13_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MASK13_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${MASK13_TRIPLET}-gcc)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_FIND_ROOT_PATH /usr/${MASK13_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
