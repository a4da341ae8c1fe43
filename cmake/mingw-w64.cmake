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

# The tools the build needs, looked for before CMake looks for a compiler:
# with one missing the configure stops here, in one line naming every Debian
# package it lacks, before any compiler or flags are written to the cache
# (a cache made without the compiler would build without the release flags).
# The DOS executables, which the zip carries in its DOS folder, need clang
# and binutils unless MASK13_DOS is OFF.
set(_mask13_needs
  "${MASK13_MINGW}-gcc-posix|g++-mingw-w64-x86-64-posix"
  "${MASK13_MINGW}-g++-posix|g++-mingw-w64-x86-64-posix"
  "${MASK13_MINGW}-windres|binutils-mingw-w64-x86-64"
  "/usr/${MASK13_MINGW}/lib/libz.a|libz-mingw-w64-dev"
  "icotool|icoutils" "convert|imagemagick")
if(NOT DEFINED MASK13_DOS OR NOT MASK13_DOS STREQUAL "OFF")
  list(APPEND _mask13_needs "clang++-14 clang++|clang-14" "ld.bfd ld|binutils" "objcopy|binutils")
endif()
set(_mask13_missing "")
foreach(_need IN LISTS _mask13_needs)
  string(REPLACE "|" ";" _need "${_need}")
  list(GET _need 0 _names)
  list(GET _need 1 _package)
  string(REPLACE " " ";" _names "${_names}")
  set(_found FALSE)
  foreach(_name IN LISTS _names)
    if(IS_ABSOLUTE "${_name}")
      if(EXISTS "${_name}")
        set(_found TRUE)
      endif()
    else()
      find_program(_mask13_tool NAMES ${_name} NO_CACHE)
      if(_mask13_tool)
        set(_found TRUE)
      endif()
      unset(_mask13_tool)
    endif()
  endforeach()
  if(NOT _found)
    list(APPEND _mask13_missing ${_package})
  endif()
endforeach()
list(REMOVE_DUPLICATES _mask13_missing)
if(_mask13_missing)
  list(JOIN _mask13_missing " " _mask13_missing)
  message(FATAL_ERROR "the Windows build needs Debian packages that are not installed: ${_mask13_missing} "
    "(scripts/setup.sh windows installs them; -DMASK13_DOS=OFF builds the zip without its DOS folder)")
endif()
