#!/usr/bin/env bash
# The arm64 package (scripts/package.sh --arch arm64 makes it) as installed:
# unpacked beside the machine's arm64 libraries and run under qemu-aarch64
# -L /, its facecap gives the amd64 build's hashes and its litface the amd64
# build's version and help; its dependencies come from dpkg-shlibdeps for
# arm64, lintian finds no error and no warning in it, and its DOS programs are
# this build's, byte for byte. The unpacked tree is left in ROOT for the
# window test.
# Usage: check_arm64_deb.sh DEB ROOT VERSION BIN_DIR FACECAP DOS_DIR
# Exit status 77: the package, or what runs it, is not on this machine.
set -euo pipefail
deb=$1 root=$2 version=$3 bin=$4 facecap=$5 dos_dir=$6

rm -rf "$root"
[[ -f $deb ]] || { echo "skipped: no $deb (scripts/package.sh --arch arm64 makes it)"; exit 77; }
command -v qemu-aarch64 >/dev/null || { echo "skipped: no qemu-aarch64 (scripts/setup.sh package-arm64 installs it)"; exit 77; }
[[ -e /lib/ld-linux-aarch64.so.1 ]] ||
  { echo "skipped: no arm64 libraries to run it with (scripts/setup.sh package-arm64 installs them)"; exit 77; }

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

[[ $(dpkg-deb --field "$deb" Architecture) == arm64 ]] || fail "Architecture: $(dpkg-deb --field "$deb" Architecture)"
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] ||
  fail "version $(dpkg-deb --field "$deb" Version), not this build's $version (make the package again)"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libsdl2-2.0-0 zlib1g libcgif0 libssl3 libx11-6; do
  grep -Eq "(^|, )$library \(>= [^)]+\)|(^|, )$library(,|$)" <<<"$depends" ||
    fail "Depends lacks $library from dpkg-shlibdeps: $depends"
done
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$root.lintian" 2>&1; then
  fail "lintian found errors or warnings: $(grep -E '^[EW]:' "$root.lintian" | head -n 20)"
fi
rm -f "$root.lintian"

mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
for program in envface litface depthface facecap; do
  file -b "$root/usr/bin/$program" | grep -q 'ARM aarch64' || fail "usr/bin/$program is not an arm64 program"
done
if [[ -n $dos_dir ]]; then  # a build with the DOS programs
  for file in ENVFACE.COM LITFACE.COM DEPTHFAC.COM dosbox.conf; do
    cmp -s "$dos_dir/$file" "$root/usr/share/mask13/dos/$file" || fail "$file differs from this build's"
  done
fi

arm() { qemu-aarch64 -L / "$root/usr/bin/$1" "${@:2}"; }
if ! arm facecap envface --hashes >"$root.hashes"; then
  fail "facecap envface --hashes failed under qemu"
elif ! cmp -s "$root.hashes" <("$facecap" envface --hashes); then
  fail "facecap envface --hashes differs from amd64's ($(wc -l <"$root.hashes") lines): first at" \
    "$(diff <("$facecap" envface --hashes) "$root.hashes" | sed -n 2p)"
fi
rm -f "$root.hashes"
for option in --version --help; do
  want=$("$bin/litface" "$option")
  got=$(arm litface "$option") || fail "litface $option: status $?"
  [[ $got == "$want" ]] || fail "litface $option says:" "$got"
done

((failures == 0)) || { rm -rf "$root"; exit 1; }
echo "passed: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
