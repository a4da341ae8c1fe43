#!/usr/bin/env bash
# Installs the Debian packages a part of the work needs.
# Usage: scripts/setup.sh [run|web|windows|package|package-arm64|test]
#   run      building and running the desktop programs (scripts/run.sh)
#   web      building the web page (scripts/web.sh)
#   windows  cross-building the Windows programs and their zip, with the DOS
#            executables in its DOS folder (the windows preset)
#   package  the desktop programs, facecap, the DOS executables and the
#            packages made of them (scripts/package.sh)
#   package-arm64  the same, cross-built for 64-bit ARM (scripts/package.sh
#            --arch arm64): adds arm64 to dpkg's architectures, for Debian's
#            arm64 libraries beside this machine's own, and qemu-user and
#            Xvfb to run the arm64 programs in the tests
#   test     everything: also the web page, the Windows programs (cross-built
#            and run under wine), the tests, the benchmark, the fuzzers and
#            the end-to-end checks (the default; scripts/test.sh)
# Safe to run again: only what is missing is installed, and with nothing
# missing it does nothing at all. Installing takes root, or sudo with the
# right to use it. While another program is using apt (as a new machine's
# daily updates often are), it waits for it, at most MASK13_APT_LOCK_TIMEOUT
# seconds (default 600) in all. An install that would remove a package is
# not made. apt's own output goes to a log, shown only when apt fails.
set -euo pipefail

RUN_PACKAGES=(build-essential cmake ninja-build libsdl2-dev zlib1g-dev libx11-dev)
# The web page's build (the web preset): clang for wasm32, its linker, binaryen's optimiser and
# esbuild, which makes the page's scripts small.
WEB_PACKAGES=(build-essential cmake ninja-build clang-14 lld-14 binaryen esbuild python3)
# The windows preset: mingw-w64's posix flavour, zlib built for it, clang
# and binutils for the DOS executables that the zip carries, and icoutils and
# ImageMagick, which make the programs' icons.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  clang-14 binutils icoutils imagemagick)
# CPack's .deb generator finds the executables to hand to dpkg-shlibdeps with file(1).
PACKAGE_PACKAGES=(pkg-config libcgif-dev libssl-dev clang-14 binutils dpkg-dev file)
# The arm64 package: clang compiles for arm64 with Debian's arm64 C and C++
# libraries and binutils, and links with the arm64 builds of the libraries the
# desktop programs and facecap use (multiarch: beside the amd64 ones). cgif's
# development package cannot sit beside another architecture's, so the arm64
# build takes the library itself and the amd64 package's header. The package
# tests run the arm64 programs with qemu.
ARM64_PACKAGES=(
  binutils-aarch64-linux-gnu libstdc++-12-dev:arm64
  libsdl2-dev:arm64 zlib1g-dev:arm64 libcgif0:arm64 libssl-dev:arm64 libx11-dev:arm64
  qemu-user xvfb xdotool
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libpng-dev libx11-dev
  libclang-rt-14-dev libfuzzer-14-dev
  valgrind strace
  xvfb xdotool x11-utils imagemagick dosbox xscreensaver
  ffmpeg
  wabt chromium chromium-driver python3-selenium
  # icoutils: icotool packs the programs' icons for the Windows build, wrestool reads them back.
  icoutils wine64 unzip
  desktop-file-utils appstream lintian man-db
  # The frames on other CPUs: Debian's cross compilers, and qemu-user to run what they build.
  # (gcc-multilib conflicts with every one of them, and nothing here needs it.)
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  web) PACKAGES=("${WEB_PACKAGES[@]}") ;;
  windows) PACKAGES=("${WINDOWS_PACKAGES[@]}") ;;
  package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  package-arm64) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${ARM64_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [run|web|windows|package|package-arm64|test]" >&2; exit 2 ;;
esac

me=scripts/setup.sh
# Seconds, as a decimal whole number; checked before anything else is done.
lock_timeout=${MASK13_APT_LOCK_TIMEOUT:-600}
digits=${lock_timeout#"${lock_timeout%%[!0]*}"}
if ! [[ $lock_timeout =~ ^[0-9]+$ ]] || ((${#digits} > 9)); then
  echo "$me: MASK13_APT_LOCK_TIMEOUT=$lock_timeout: not a number of seconds (a whole number, 0 to 999999999)" >&2
  exit 2
fi
lock_timeout=$((10#${digits:-0}))

# The Windows programs are x86-64 and are tested under wine64, which runs them
# on amd64 alone: on another CPU they are left out, and the configure, finding
# no mingw-w64, builds the rest without them.
AMD64_ONLY=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine64)
arch=$(dpkg --print-architecture)
if [[ $arch != amd64 && " ${PACKAGES[*]} " == *" wine64 "* ]]; then
  echo "$me: on $arch the Windows programs and their tests are left out: wine64 runs them on amd64 alone" >&2
  kept=()
  for p in "${PACKAGES[@]}"; do
    [[ " ${AMD64_ONLY[*]} " == *" $p "* ]] || kept+=("$p")
  done
  PACKAGES=("${kept[@]}")
fi

# A name without an architecture is this machine's package (or one for all
# architectures), not another architecture's of the same name.
native=$(dpkg --print-architecture)
installed() {
  local p=$1 line
  if [[ $p == *:* ]]; then
    while IFS= read -r line; do
      [[ $line == "install ok installed" ]] && return 0
    done < <(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null || true)
  else
    while IFS= read -r line; do
      [[ $line == "install ok installed $native" || $line == "install ok installed all" ]] && return 0
    done < <(dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null || true)
  fi
  return 1
}
missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
((${#missing[@]})) || exit 0

# Who installs: root, or sudo. Without a terminal sudo cannot ask for a
# password, so it must be able to go ahead without one.
as_root=()
if ((EUID != 0)); then
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || { [[ -t 0 ]] && sudo -v; }; }; then
    as_root=(sudo -n)
  else
    echo "$me: installing needs root, or sudo with the right to use it; missing Debian packages: ${missing[*]}" >&2
    exit 1
  fi
fi

log=$(mktemp --tmpdir mask13-setup.XXXXXX)
said_wait=

say_wait() {
  [[ -n $said_wait ]] && return
  echo "$me: another program is using apt; waiting for it to finish (at most $lock_timeout s)" >&2
  said_wait=1
}

fail() {
  echo "$me: $1 failed; the end of its output (all of it in $log):" >&2
  tail -n 15 "$log" >&2
  exit 1
}

# apt-get with its output added to the log. While another program holds one
# of apt's locks it waits, as long as the time left of the one wait allowed
# for all of apt's calls: install waits in apt itself (DPkg::Lock::Timeout),
# which reports that it is waiting; update gives up at once on its lock and
# is tried again.
apt_get() {
  local from status
  while :; do
    from=$(($(wc -c <"$log") + 1))
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" \
      >>"$log" 2>&1 </dev/null &
    while [[ -n $(jobs -rp) ]]; do
      tail -c +"$from" "$log" | grep -q 'Waiting for cache lock' && say_wait
      sleep 0.2
    done
    status=0
    wait $! || status=$?
    ((status == 0)) && return 0
    tail -c +"$from" "$log" | grep -q 'Could not get lock' || return $status
    say_wait
    ((SECONDS < deadline)) || return $status
    sleep $((deadline - SECONDS < 2 ? deadline - SECONDS : 2))
  done
}

export DEBIAN_FRONTEND=noninteractive
deadline=$((SECONDS + lock_timeout))

# A package named NAME:ARCH is another architecture's build of it (multiarch):
# dpkg is told of the architecture before apt reads the lists. Where the lists
# then cannot be read, the architecture is taken away again, so that apt works
# as it did.
added=()
foreign=$(dpkg --print-foreign-architectures)
for p in "${missing[@]}"; do
  [[ $p == *:* ]] || continue
  other=${p##*:}
  [[ $other == "$native" ]] && continue
  grep -qxF -- "$other" <<<"$foreign"$'\n'"$(printf '%s\n' "${added[@]}")" && continue
  "${as_root[@]}" dpkg --add-architecture "$other" >>"$log" 2>&1 || fail "dpkg --add-architecture $other"
  echo "$me: added $other to dpkg's architectures, for ${p%%:*} and the other $other packages" >&2
  added+=("$other")
done
if ! apt_get update; then
  for other in "${added[@]}"; do
    "${as_root[@]}" dpkg --remove-architecture "$other" >>"$log" 2>&1 &&
      echo "$me: took $other away from dpkg's architectures again" >&2
  done
  fail "apt-get update"
fi

# What Debian does not build for this CPU is left out, in one line; the
# configure then leaves out the parts that need it, each with a line of its own.
absent=()
available=()
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  if [[ -z $candidate || $candidate == "(none)" ]]; then absent+=("$p"); else available+=("$p"); fi
done
if ((${#absent[@]})); then
  echo "$me: Debian has no ${absent[*]} for $arch: left out, with the parts that need them" >&2
  missing=("${available[@]}")
  ((${#missing[@]})) || { rm -f "$log"; exit 0; }
fi

# The dependencies come along: say how many packages that makes, and how much
# to fetch. A dry run that fails is the install failing.
plan=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>&1) || { echo "$plan" >>"$log"; fail "apt-get install"; }
removed=$(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" | paste -sd ' ')
if [[ -n $removed ]]; then
  echo "$plan" >>"$log"
  echo "$me: installing ${missing[*]} would remove Debian packages ($removed); nothing was installed (apt's plan is in $log)" >&2
  exit 1
fi
count=$(grep -c '^Inst ' <<<"$plan" || true)
bytes=$(apt-get --print-uris -qq install --no-install-recommends "${missing[@]}" 2>>"$log" |
  awk '{ sum += $3 } END { print sum + 0 }' || true)
echo "$me: installing $count Debian packages, $(awk -v b="$bytes" 'BEGIN {
  if (b >= 1e7) printf "%d MB", b / 1e6 + 0.5; else if (b >= 1e6) printf "%.1f MB", b / 1e6;
  else printf "%d kB", b / 1e3 + 0.5 }') to download" >&2

apt_get install -y --no-install-recommends "${missing[@]}" || fail "apt-get install"
rm -f "$log"
