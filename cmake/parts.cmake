# Which parts of mask13 this configure builds.
#
# The desktop programs are the product and are always asked for (they need
# SDL2, zlib, and Xlib to find the window a screensaver hack draws into).
# Every other part is AUTO by default: built where what it needs is found,
# left out otherwise. Asked for by name (-DMASK13_TESTS=ON), a
# part that cannot be built stops the configure with every package it lacks.
# After this file each MASK13_<PART> is a plain ON or OFF for the rest of the
# build, each tool of the table is in its variable, and mask13_print_parts()
# prints one line per part.

include_guard(GLOBAL)

# The parts, in the order they are resolved: a condition below names only
# parts above it.
#   part           | summary name      | what the cache entry says
set(MASK13_PARTS
  "DESKTOP         | desktop programs  | -"
  "CAPTURE         | facecap           | Build facecap, the headless capture tool (the tests build it in any case)"
  "DOS             | DOS executables   | Build the DOS executables (clang)"
  "WEB             | web page          | Build the web page: the engine in WebAssembly (clang, lld, binaryen, esbuild)"
  "WINDOWS         | Windows programs  | Cross-build the Windows programs and screensavers beside this build (mingw-w64), and test them under wine"
  "TESTS           | tests             | Build the tests"
  "BENCH           | benchmark         | Build the benchmark"
  "FUZZ            | fuzzers           | Build the libFuzzer targets (clang, implies MASK13_SANITIZE, and AUTO builds them in a clang sanitizer build only)"
  "PACKAGE_TESTS   | package tests     | Test the install tree and the .deb (desktop-file-utils, appstream, man-db, lintian, dpkg-dev)"
  "CPUS            | frames on other CPUs | Build the headless run for arm64, armhf, i386 and s390x (Debian's cross compilers) and test its frames under qemu-user"
)

# What each part needs. A row is looked up once, for the first part that is
# not turned off and needs it; "when" is a condition on the parts resolved
# before, "-" for always. Found as:
#   package NAME [ARGS]       find_package(NAME ARGS)
#   module NAME               a pkg-config module (when pkg-config was found)
#   program VAR NAMES...      find_program: VAR holds the tool for the rest of the build
#   file VAR PATH             a file at PATH, which VAR then names
#   links FLAG                a program links with FLAG given to the compiler
# The tests build facecap, so they need what it needs.
#   parts                      | when                        | what                  | found as                                  | Debian package
set(MASK13_NEEDS
  "DESKTOP CAPTURE TESTS       | -                           | zlib                  | package ZLIB                              | zlib1g-dev"
  "TESTS                       | -                           | libpng                | package PNG                               | libpng-dev"
  "DESKTOP                     | -                           | SDL2                  | package SDL2                              | libsdl2-dev"
  "DESKTOP TESTS               | MASK13_DESKTOP              | Xlib                  | package X11                               | libx11-dev"
  "CAPTURE TESTS               | -                           | OpenSSL               | package OpenSSL COMPONENTS Crypto         | libssl-dev"
  "CAPTURE TESTS               | -                           | pkg-config            | package PkgConfig                         | pkg-config"
  "CAPTURE TESTS               | PkgConfig_FOUND             | cgif                  | module cgif                               | libcgif-dev"
  "DOS WEB                     | -                           | clang++               | program MASK13_CLANG clang++-14 clang++   | clang-14"
  "DOS                         | -                           | GNU ld                | program MASK13_LD ld.bfd ld               | binutils"
  "DOS                         | -                           | objcopy               | program MASK13_OBJCOPY objcopy            | binutils"
  "WEB                         | -                           | wasm-ld               | program MASK13_WASM_LD wasm-ld-14 wasm-ld | lld-14"
  "WEB                         | -                           | wasm-opt              | program MASK13_WASM_OPT wasm-opt          | binaryen"
  "WEB                         | -                           | esbuild               | program MASK13_ESBUILD esbuild            | esbuild"
  "WINDOWS                     | -                           | x86_64-w64-mingw32-g++-posix | program MASK13_MINGW_CXX x86_64-w64-mingw32-g++-posix | g++-mingw-w64-x86-64-posix"
  "WINDOWS                     | -                           | zlib for mingw-w64    | file MASK13_MINGW_ZLIB /usr/x86_64-w64-mingw32/lib/libz.a | libz-mingw-w64-dev"
  "WINDOWS                     | -                           | icotool               | program MASK13_ICOTOOL icotool            | icoutils"
  "WINDOWS                     | -                           | ImageMagick           | program MASK13_CONVERT convert            | imagemagick"
  "TESTS                       | -                           | GoogleTest            | package GTest                             | libgtest-dev"
  "TESTS                       | MASK13_WINDOWS              | wine64                | program MASK13_WINE wine64 /usr/lib/wine/wine64 | wine64"
  "TESTS                       | MASK13_WINDOWS              | x86_64-w64-mingw32-objdump | program MASK13_MINGW_OBJDUMP x86_64-w64-mingw32-objdump | binutils-mingw-w64-x86-64"
  "TESTS                       | MASK13_WINDOWS              | unzip                 | program MASK13_UNZIP unzip                | unzip"
  "TESTS                       | MASK13_WINDOWS              | wrestool              | program MASK13_WRESTOOL wrestool          | icoutils"
  "TESTS                       | -                           | giflib                | package GIF                               | libgif-dev"
  "TESTS                       | MASK13_DOS OR MASK13_WEB OR MASK13_WINDOWS | Python 3              | package Python3 COMPONENTS Interpreter    | python3"
  "TESTS                       | MASK13_WEB                  | wasm-objdump          | program MASK13_WASM_OBJDUMP wasm-objdump  | wabt"
  "TESTS                       | MASK13_X86_HOST             | objdump               | program MASK13_OBJDUMP objdump            | binutils"
  "BENCH                       | -                           | Google Benchmark      | package benchmark                         | libbenchmark-dev"
  "FUZZ                        | CMAKE_CXX_COMPILER_ID MATCHES Clang | libFuzzer             | links -fsanitize=fuzzer                   | libfuzzer-14-dev libclang-rt-14-dev"
  "PACKAGE_TESTS               | -                           | desktop-file-validate | program MASK13_DESKTOP_FILE_VALIDATE desktop-file-validate | desktop-file-utils"
  "PACKAGE_TESTS               | -                           | appstreamcli          | program MASK13_APPSTREAMCLI appstreamcli  | appstream"
  "PACKAGE_TESTS               | -                           | man                   | program MASK13_MAN man                    | man-db"
  "PACKAGE_TESTS               | -                           | lintian               | program MASK13_LINTIAN lintian            | lintian"
  "PACKAGE_TESTS               | -                           | dpkg-shlibdeps        | program MASK13_DPKG_SHLIBDEPS dpkg-shlibdeps | dpkg-dev"
  "PACKAGE_TESTS               | -                           | dpkg-deb              | program MASK13_DPKG_DEB dpkg-deb          | dpkg"
  "CPUS                        | -                           | aarch64-linux-gnu-g++ | program MASK13_CXX_ARM64 aarch64-linux-gnu-g++ | g++-aarch64-linux-gnu"
  "CPUS                        | -                           | arm-linux-gnueabihf-g++ | program MASK13_CXX_ARMHF arm-linux-gnueabihf-g++ | g++-arm-linux-gnueabihf"
  "CPUS                        | -                           | i686-linux-gnu-g++    | program MASK13_CXX_I386 i686-linux-gnu-g++ | g++-i686-linux-gnu"
  "CPUS                        | -                           | s390x-linux-gnu-g++   | program MASK13_CXX_S390X s390x-linux-gnu-g++ | g++-s390x-linux-gnu"
  "CPUS                        | -                           | qemu-aarch64          | program MASK13_QEMU_ARM64 qemu-aarch64    | qemu-user"
  "CPUS                        | -                           | qemu-arm              | program MASK13_QEMU_ARMHF qemu-arm        | qemu-user"
  "CPUS                        | -                           | qemu-i386             | program MASK13_QEMU_I386 qemu-i386        | qemu-user"
  "CPUS                        | -                           | qemu-s390x            | program MASK13_QEMU_S390X qemu-s390x      | qemu-user"
  "CPUS                        | -                           | Python 3              | package Python3 COMPONENTS Interpreter    | python3"
)

# What a part needs beyond packages. MASK13_<PART>_ASKED is the part's value
# as given, upper case.
#   part           | holds when                                              | otherwise
set(MASK13_CONDITIONS
  "WINDOWS         | NOT WIN32                                               | this build is for Windows: it makes the programs itself"
  "FUZZ            | NOT MASK13_FUZZ_ASKED STREQUAL AUTO OR MASK13_SANITIZE  | built by scripts/fuzz.sh, or where the sanitizers are on"
  "FUZZ            | CMAKE_CXX_COMPILER_ID MATCHES Clang                     | needs clang as the compiler: CC=clang-14 CXX=clang++-14"
  "FUZZ            | MASK13_TESTS                                            | needs the tests, which are off"
  "PACKAGE_TESTS   | NOT MASK13_PACKAGE_TESTS_ASKED STREQUAL AUTO OR NOT ( MASK13_SANITIZE OR MASK13_FUZZ ) | a sanitizer build is never packaged"
  "PACKAGE_TESTS   | MASK13_TESTS                                            | needs the tests, which are off"
  "PACKAGE_TESTS   | MASK13_DESKTOP AND MASK13_CAPTURE                       | needs the desktop programs and facecap"
  "CPUS            | NOT WIN32                                               | this build is for Windows"
  "CPUS            | NOT MASK13_CPUS_ASKED STREQUAL AUTO OR NOT MASK13_SANITIZE | a sanitizer build leaves the other CPUs to the default build"
  "CPUS            | MASK13_TESTS                                            | needs the tests, which are off"
)

# Xlib alone is wanted. Where Xft is installed, FindX11 also looks for
# Fontconfig, through pkg-config, and stops the configure where pkg-config is
# missing; nothing here uses Fontconfig.
set(CMAKE_DISABLE_FIND_PACKAGE_Fontconfig TRUE)

# On x86 the engine's object code is read for floating-point instructions.
string(REGEX MATCH "x86_64|AMD64|i.86" MASK13_X86_HOST "${CMAKE_SYSTEM_PROCESSOR}")

# mask13_row(ROW FIELDS...): the columns of a table row, stripped, into the named variables.
macro(mask13_row row)
  string(REPLACE "|" ";" _columns "${row}")
  set(_names ${ARGN})
  foreach(_name IN LISTS _names)
    list(POP_FRONT _columns _column)
    string(STRIP "${_column}" ${_name})
  endforeach()
endmacro()

# mask13_holds(CONDITION RESULT): RESULT is whether the condition of a table row holds.
macro(mask13_holds condition result)
  if("${condition}" STREQUAL "-")
    set(${result} TRUE)
  else()
    separate_arguments(_condition UNIX_COMMAND "${condition}")
    if(${_condition})
      set(${result} TRUE)
    else()
      set(${result} FALSE)
    endif()
  endif()
endmacro()

# mask13_find(FOUND-AS RESULT): looks the need up; RESULT is true where it was
# found. A macro, so that what find_package sets is seen by the whole build.
macro(mask13_find how result)
  separate_arguments(_how UNIX_COMMAND "${how}")
  list(POP_FRONT _how _kind _name)
  if(_kind STREQUAL "package")
    find_package(${_name} QUIET ${_how})
    set(_found ${${_name}_FOUND})
  elseif(_kind STREQUAL "module")
    string(MAKE_C_IDENTIFIER "MASK13_${_name}" _prefix)
    string(TOUPPER ${_prefix} _prefix)
    pkg_check_modules(${_prefix} QUIET ${_name})
    set(_found ${${_prefix}_FOUND})
  elseif(_kind STREQUAL "program")
    find_program(${_name} NAMES ${_how})
    set(_found ${${_name}})
  elseif(_kind STREQUAL "file")
    if(EXISTS "${_how}")
      set(${_name} "${_how}")
    endif()
    set(_found ${${_name}})
  elseif(_kind STREQUAL "links")
    include(CheckCXXSourceCompiles)
    string(MAKE_C_IDENTIFIER "MASK13_LINKS${_name}" _var)
    set(CMAKE_REQUIRED_FLAGS ${_name})
    check_cxx_source_compiles(
      "#include <stddef.h>\n#include <stdint.h>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
      ${_var})
    unset(CMAKE_REQUIRED_FLAGS)
    set(_found ${${_var}})
  else()
    message(FATAL_ERROR "cmake/parts.cmake: no way to find '${_kind}'")
  endif()
  set(${result} "${_found}")
endmacro()

# mask13_part_line(PART LINE): the part's line of the summary, kept whole
# (a line may hold a semicolon).
function(mask13_part_line part line)
  set_property(GLOBAL APPEND PROPERTY MASK13_PARTS_RESOLVED ${part})
  set_property(GLOBAL PROPERTY MASK13_PART_LINE_${part} "${line}")
endfunction()

# mask13_resolve_part(PART LABEL ASKED [UNMET reason...] [MISSING "what (package)"...]
# [PACKAGES package...]): turns the cache value into ON or OFF for this
# configure and records the summary line.
function(mask13_resolve_part part label asked)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "UNMET;MISSING;PACKAGES")
  set(var MASK13_${part})
  if(asked MATCHES "^(OFF|NO|FALSE|N|0)$")
    set(${var} OFF PARENT_SCOPE)
    mask13_part_line(${part} "${label}: off (${var}=${${var}})")
    return()
  endif()
  set(reasons ${arg_UNMET})
  if(arg_MISSING)
    list(JOIN arg_MISSING ", " missing)
    list(APPEND reasons "${missing} not found")
  endif()
  list(JOIN reasons "; " all_reasons)
  if(NOT reasons)
    set(${var} ON PARENT_SCOPE)
    mask13_part_line(${part} "${label}: on")
  elseif(asked STREQUAL "AUTO")
    set(${var} OFF PARENT_SCOPE)
    mask13_part_line(${part} "${label}: off (${all_reasons})")
    set_property(GLOBAL APPEND PROPERTY MASK13_MISSING_PACKAGES ${arg_PACKAGES})
  else()
    message(FATAL_ERROR "${var}=${${var}}, but ${label} cannot be built: ${all_reasons}. "
      "Install what is missing (scripts/setup.sh installs every package the parts need), "
      "or configure with -D${var}=AUTO or OFF.")
  endif()
endfunction()

# The summary: a line per part, then the Debian packages that would build the parts left out.
function(mask13_print_parts)
  set(text "mask13 ${PROJECT_VERSION}, ${CMAKE_BUILD_TYPE} build of:")
  get_property(parts GLOBAL PROPERTY MASK13_PARTS_RESOLVED)
  foreach(part IN LISTS parts)
    get_property(line GLOBAL PROPERTY MASK13_PART_LINE_${part})
    string(APPEND text "\n     ${line}")
  endforeach()
  get_property(packages GLOBAL PROPERTY MASK13_MISSING_PACKAGES)
  if(packages)
    list(REMOVE_DUPLICATES packages)
    list(JOIN packages " " packages)
    string(APPEND text "\n     to build the parts left out, install: ${packages}")
  endif()
  message(STATUS "${text}")
endfunction()

# mask13_unmet(PART OUT): OUT lists what the part's conditions say where they do not hold.
macro(mask13_unmet part out)
  set(${out})
  foreach(_row IN LISTS MASK13_CONDITIONS)
    mask13_row("${_row}" _of _condition _otherwise)
    if(_of STREQUAL ${part})
      mask13_holds("${_condition}" _holds)
      if(NOT _holds)
        list(APPEND ${out} "${_otherwise}")
      endif()
    endif()
  endforeach()
endmacro()

# mask13_look_up(PART MISSING PACKAGES): looks up what the part needs, each row
# once for all parts; MISSING lists what was not found as "what (package)",
# PACKAGES the Debian packages that bring it.
macro(mask13_look_up part missing packages)
  set(${missing})
  set(${packages})
  set(_index 0)
  foreach(_row IN LISTS MASK13_NEEDS)
    math(EXPR _index "${_index} + 1")
    mask13_row("${_row}" _parts _when _what _how _package)
    separate_arguments(_parts UNIX_COMMAND "${_parts}")
    if(NOT ${part} IN_LIST _parts)
      continue()
    endif()
    mask13_holds("${_when}" _holds)
    if(NOT _holds)
      continue()
    endif()
    get_property(_looked GLOBAL PROPERTY MASK13_NEED_${_index} SET)
    if(NOT _looked)
      mask13_find("${_how}" _found)
      set_property(GLOBAL PROPERTY MASK13_NEED_${_index} "${_found}")
    endif()
    get_property(_found GLOBAL PROPERTY MASK13_NEED_${_index})
    if(NOT _found)
      string(REPLACE " " ", " _named "${_package}")
      list(APPEND ${missing} "${_what} (${_named})")
      separate_arguments(_package UNIX_COMMAND "${_package}")
      list(APPEND ${packages} ${_package})
    endif()
  endforeach()
endmacro()

# Each part in turn: its cache entry; where it is not turned off, its
# conditions and, where they hold, what it needs; then the decision.
foreach(_part_row IN LISTS MASK13_PARTS)
  mask13_row("${_part_row}" _part _label _help)
  if(NOT _help STREQUAL "-")  # the desktop programs are a plain option
    set(MASK13_${_part} AUTO CACHE STRING "${_help} (ON, OFF or AUTO: where its dependencies are found)")
    set_property(CACHE MASK13_${_part} PROPERTY STRINGS AUTO ON OFF)
  endif()
  string(TOUPPER "${MASK13_${_part}}" MASK13_${_part}_ASKED)
  if(NOT MASK13_${_part}_ASKED MATCHES "^(AUTO|ON|OFF|YES|NO|TRUE|FALSE|Y|N|1|0)$")
    message(FATAL_ERROR "MASK13_${_part}=${MASK13_${_part}}: the value must be ON, OFF or AUTO")
  endif()
  set(_unmet)
  set(_missing)
  set(_packages)
  if(NOT MASK13_${_part}_ASKED MATCHES "^(OFF|NO|FALSE|N|0)$")
    mask13_unmet(${_part} _unmet)
    if(NOT _unmet)  # a part that cannot be built as things are needs nothing looked up
      mask13_look_up(${_part} _missing _packages)
    endif()
  endif()
  mask13_resolve_part(${_part} "${_label}" "${MASK13_${_part}_ASKED}"
    UNMET ${_unmet} MISSING ${_missing} PACKAGES ${_packages})
endforeach()
