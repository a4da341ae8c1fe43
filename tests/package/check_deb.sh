#!/usr/bin/env bash
# Makes the .deb and the .tar.gz with CPack and checks them: the .deb holds
# the files of the install tree under /usr, its version is the project's, its
# dependencies come from dpkg-shlibdeps, it suggests what it can be used
# with, and lintian finds no error and no warning in it;
# the .tar.gz holds the same files.
# Usage: check_deb.sh BUILD WORK VERSION APP_ID DOS(ON|OFF)
set -euo pipefail
build=$1 work=$2 version=$3 app_id=$4 dos=$5
source "$(dirname "$0")/expected_files.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb="$work/mask13_${version}_$arch.deb"
tgz="$work/mask13-$version-Linux.tar.gz"
[[ -f $deb ]] || { echo "FAIL: cpack wrote no $deb" >&2; ls "$work" >&2; exit 1; }
[[ -f $tgz ]] || fail "cpack wrote no $tgz"

expected_files "$app_id" "$dos" | sort >"$work/expected"

# The .deb: its files under /usr, its fields.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort >"$work/deb-files"
diff -u "$work/expected" "$work/deb-files" >"$work/deb.diff" \
  || fail "the .deb's files differ from the install tree's (- missing, + unexpected): $(sed -n '3,$p' "$work/deb.diff")"
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "the .deb's version is not $version"
depends=$(dpkg-deb --field "$deb" Depends)
# dpkg-shlibdeps names each shared library's package with the version it needs.
for library in libc6 libsdl2-2.0-0 zlib1g libcgif0; do
  grep -Eq "(^|, )$library \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $library from dpkg-shlibdeps: $depends"
done

# DOSBox runs the DOS programs and XScreenSaver the hacks; neither is needed.
suggests=$(dpkg-deb --field "$deb" Suggests)
for package in dosbox xscreensaver; do
  grep -Eq "(^|, )$package(,|$)" <<<"$suggests" || fail "Suggests lacks $package: $suggests"
  ! grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends names $package: $depends"
done

# The .tar.gz: the same files under mask13-VERSION-Linux/.
tar -tzf "$tgz" | grep -v '/$' | sed "s|^mask13-$version-Linux/||" | sort >"$work/tgz-files"
diff -u "$work/expected" "$work/tgz-files" >"$work/tgz.diff" \
  || fail "the .tar.gz's files differ from the install tree's: $(sed -n '3,$p' "$work/tgz.diff")"

# lintian: errors and warnings fail, the rest is shown.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian found errors or warnings in $deb"
fi
echo "lintian $(basename "$deb") ($(stat -c %s "$deb") bytes):"
sed 's/^/  /' "$work/lintian.log"

if ((failures)); then
  echo "$failures failures; the packages are in $work" >&2
  exit 1
fi
echo "packages: $(basename "$deb"), $(basename "$tgz"); Depends: $depends"
