#!/usr/bin/env bash
# Configures the project afresh with chosen dependencies hidden, and checks
# which parts the configure builds, what its summary says and that a part
# asked for by name but not buildable stops it with the missing package named.
# A dependency is hidden with CMAKE_DISABLE_FIND_PACKAGE_<name>; the programs
# in /usr/bin (clang, wasm-ld, the validators) with CMAKE_IGNORE_PATH, the
# compiler, Ninja and gzip being named; /usr/local/bin too, where a machine
# may keep a stand-in of its own (such as a convert).
# Usage: check_parts.sh SOURCE WORK CC CXX
set -euo pipefail
source_dir=$1 work=$2 cc=$3 cxx=$4

hide_all_optional=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON
  "-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin")
# The tests with /usr/bin hidden, what they need from there named; and every tool of the
# frames on other CPUs named but the cross compiler for s390x.
tests_without_s390x=("-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin" -DPKG_CONFIG_EXECUTABLE=/usr/bin/pkg-config
  -DMASK13_OBJDUMP=/usr/bin/objdump -DPython3_EXECUTABLE=/usr/bin/python3
  -DMASK13_CXX_ARM64=/usr/bin/aarch64-linux-gnu-g++ -DMASK13_CXX_ARMHF=/usr/bin/arm-linux-gnueabihf-g++
  -DMASK13_CXX_I386=/usr/bin/i686-linux-gnu-g++ -DMASK13_QEMU_ARM64=/usr/bin/qemu-aarch64
  -DMASK13_QEMU_ARMHF=/usr/bin/qemu-arm -DMASK13_QEMU_I386=/usr/bin/qemu-i386 -DMASK13_QEMU_S390X=/usr/bin/qemu-s390x)

# name | expected exit (0 or fail) | what the output holds, lines joined by "^" (a line
# may hold a ";") | arguments
# [| environment]
cases=(
  "only SDL2 (with the Xlib it brings) and zlib|0|desktop programs: on^facecap: off (OpenSSL (libssl-dev), pkg-config (pkg-config) not found)^DOS executables: off (clang++ (clang-14), GNU ld (binutils), objcopy (binutils) not found)^web page: off (clang++ (clang-14), wasm-ld (lld-14), wasm-opt (binaryen), esbuild (esbuild) not found)^Windows programs: off (x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix), icotool (icoutils), ImageMagick (imagemagick) not found)^tests: off (OpenSSL (libssl-dev), pkg-config (pkg-config), GoogleTest (libgtest-dev), giflib (libgif-dev) not found)^benchmark: off (Google Benchmark (libbenchmark-dev) not found)^package tests: off (needs the tests, which are off; needs the desktop programs and facecap)^frames on other CPUs: off (needs the tests, which are off)|${hide_all_optional[*]}"
  "no cross compiler for s390x|0|tests: on^frames on other CPUs: off (s390x-linux-gnu-g++ (g++-s390x-linux-gnu) not found)|${tests_without_s390x[*]}"
  "other CPUs asked for, no cross compiler for s390x|fail|MASK13_CPUS=ON, but frames on other CPUs cannot be built: s390x-linux-gnu-g++ (g++-s390x-linux-gnu) not found|-DMASK13_CPUS=ON ${tests_without_s390x[*]}"
  "no GoogleTest|0|facecap: on^tests: off (GoogleTest (libgtest-dev) not found)^benchmark: on|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
  "tests asked for, no GoogleTest|fail|MASK13_TESTS=ON, but tests cannot be built: GoogleTest (libgtest-dev) not found|-DMASK13_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
  "no zlib|fail|MASK13_DESKTOP=ON, but desktop programs cannot be built: zlib (zlib1g-dev) not found|-DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON"
  "no zlib, desktop off|0|facecap: off (zlib (zlib1g-dev) not found)^tests: off (zlib (zlib1g-dev), libpng (libpng-dev) not found)|-DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DMASK13_DESKTOP=OFF"
  "no libpng|0|desktop programs: on^facecap: on^tests: off (libpng (libpng-dev) not found)|-DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON"
  "neither OpenSSL nor cgif|0|facecap: off (OpenSSL (libssl-dev), cgif (libcgif-dev) not found)^tests: off (OpenSSL (libssl-dev), cgif (libcgif-dev) not found)^to build the parts left out, install: libssl-dev libcgif-dev|-DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON|PKG_CONFIG_LIBDIR=$work/no-pkgconfig"
  "facecap asked for, neither OpenSSL nor cgif|fail|MASK13_CAPTURE=ON, but facecap cannot be built: OpenSSL (libssl-dev), cgif (libcgif-dev) not found|-DMASK13_CAPTURE=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON|PKG_CONFIG_LIBDIR=$work/no-pkgconfig"
  "facecap asked for, no cgif|fail|MASK13_CAPTURE=ON, but facecap cannot be built: cgif (libcgif-dev) not found|-DMASK13_CAPTURE=ON|PKG_CONFIG_LIBDIR=$work/no-pkgconfig"
  "benchmark asked for, none|fail|MASK13_BENCH=ON, but benchmark cannot be built: Google Benchmark (libbenchmark-dev) not found|-DMASK13_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
  "DOS asked for, no clang|fail|MASK13_DOS=ON, but DOS executables cannot be built: clang++ (clang-14), GNU ld (binutils), objcopy (binutils) not found|-DMASK13_DOS=ON ${hide_all_optional[*]}"
  "Windows asked for, no mingw-w64|fail|MASK13_WINDOWS=ON, but Windows programs cannot be built: x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix), icotool (icoutils), ImageMagick (imagemagick) not found|-DMASK13_WINDOWS=ON ${hide_all_optional[*]}"
  "no SDL2|fail|MASK13_DESKTOP=ON, but desktop programs cannot be built: SDL2 (libsdl2-dev) not found|-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON"
  "no Xlib|fail|MASK13_DESKTOP=ON, but desktop programs cannot be built: Xlib (libx11-dev) not found|-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON"
  "no SDL2, desktop off|0|desktop programs: off (MASK13_DESKTOP=OFF)^package tests: off (needs the desktop programs and facecap)|-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DMASK13_DESKTOP=OFF"
  "a value that is no switch|fail|MASK13_TESTS=sometimes: the value must be ON, OFF or AUTO|-DMASK13_TESTS=sometimes"
)

failures=0
rm -rf "$work"
mkdir -p "$work"
for entry in "${cases[@]}"; do
  IFS='|' read -r name expected wanted arguments environment <<<"$entry"
  dir="$work/${name// /_}"
  read -r -a args <<<"$arguments"
  status=0
  env ${environment:+"$environment"} cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_ASM_COMPILER="$cc" -DCMAKE_MAKE_PROGRAM="$(command -v ninja)" -DMASK13_GZIP="$(command -v gzip)" "${args[@]}" \
    >"$dir.log" 2>&1 || status=$?
  # The error message is wrapped over several lines: compare it joined up.
  joined=$(tr -s ' \n' ' ' <"$dir.log")
  problems=()
  if [[ $expected == 0 && $status != 0 ]]; then
    problems+=("the configure failed")
  elif [[ $expected == fail && $status == 0 ]]; then
    problems+=("the configure succeeded")
  fi
  IFS='^' read -r -a lines <<<"$wanted"
  for line in "${lines[@]}"; do
    if [[ $expected == 0 ]]; then
      grep -qxF "     $line" "$dir.log" || problems+=("no summary line '$line'")
    else
      [[ $joined == *"$line"* ]] || problems+=("no message '$line'")
    fi
  done
  if ((${#problems[@]})); then
    failures=$((failures + 1))
    echo "FAIL: $name: $(IFS=';'; echo "${problems[*]}"); the configure said:" >&2
    sed 's/^/    /' "$dir.log" | grep -v '^    -- \(Check\|Detect\|Look\|Perform\|Found\)' >&2
  else
    echo "ok: $name"
  fi
done
rm -rf "$work"/*/  # the build folders; the logs stay
if ((failures)); then
  echo "$failures of ${#cases[@]} cases failed" >&2
  exit 1
fi
