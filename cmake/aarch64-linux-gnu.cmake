# Cross-building for 64-bit ARM Linux (Debian's arm64, Raspberry Pi OS) on an
# amd64 Debian, against the arm64 builds of the libraries installed beside the
# machine's own (multiarch: dpkg --add-architecture arm64; scripts/setup.sh
# package-arm64). clang compiles for the arm64 triple and links with Debian's
# arm64 C and C++ libraries and binutils-aarch64-linux-gnu; programs run during
# the build (the DOS build's clang, ld and objcopy) are the machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MASK13_TRIPLE aarch64-linux-gnu)
set(MASK13_DEB_ARCH arm64)  # the .deb's Architecture
set(CMAKE_LIBRARY_ARCHITECTURE ${MASK13_TRIPLE})
foreach(language C CXX ASM)
  set(CMAKE_${language}_COMPILER_TARGET ${MASK13_TRIPLE})
endforeach()
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_ASM_COMPILER clang-14)
foreach(tool ar ranlib strip nm objdump readelf)
  string(TOUPPER ${tool} TOOL)
  set(CMAKE_${TOOL} /usr/bin/${MASK13_TRIPLE}-${tool} CACHE FILEPATH "The arm64 ${tool}")
endforeach()
# Run under qemu where something of the build's is run for the arm64 machine.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# Libraries, headers and CMake packages: /usr's arm64 ones (CMake searches
# /usr/lib/aarch64-linux-gnu first from CMAKE_LIBRARY_ARCHITECTURE); pkg-config
# reads the arm64 modules alone, and the architecture-independent ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${MASK13_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# libcgif-dev cannot be installed for two architectures at once: the arm64
# build links with the arm64 library by its file name, and takes the header
# from the machine's own libcgif-dev, which is the same on every CPU.
# (CMake reads this file again for each test compile, in a folder of its own
# that goes away: the module is written once, in the build folder.)
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile AND EXISTS /usr/lib/${MASK13_TRIPLE}/libcgif.so.0
   AND NOT EXISTS /usr/lib/${MASK13_TRIPLE}/pkgconfig/cgif.pc)
  set(pc_dir ${CMAKE_BINARY_DIR}/arm64-pkgconfig)
  file(WRITE ${pc_dir}/cgif.pc
"libdir=/usr/lib/${MASK13_TRIPLE}
Name: cgif
Description: A fast and lightweight GIF encoder (the arm64 library, the machine's header)
Version: 0.3.0
Libs: -L\${libdir} -l:libcgif.so.0
Cflags: -I/usr/include
")
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
endif()
