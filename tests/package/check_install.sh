#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a distribution
# would: every file there and nothing else, each desktop entry, the AppStream
# file and each manual page through its validator, each hack's link and
# XScreenSaver settings, the icons at their sizes,
# no program needing a library that is not found, and the installed facecap
# writing the recorded frames and giving the project's version.
# Usage: check_install.sh BUILD WORK VERSION APP_ID DOS(ON|OFF) GOLDEN_DIR
set -euo pipefail
build=$1 work=$2 version=$3 app_id=$4 dos=$5 golden=$6
source "$(dirname "$0")/expected_files.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

# Every file, and no other.
expected_files "$app_id" "$dos" | sort >"$work/expected"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
if ! diff -u "$work/expected" "$work/installed" >"$work/diff"; then
  fail "the install tree differs from the expected list (- missing, + unexpected):"
  sed -n '3,$p' "$work/diff" >&2
fi

for program in envface litface depthface; do
  entry="$prefix/share/applications/$program.desktop"
  [[ -f $entry ]] || continue
  out=$(desktop-file-validate "$entry" 2>&1) || fail "$entry: desktop-file-validate failed"
  [[ -z $out ]] || fail "$entry: desktop-file-validate: $out"
  grep -qx "Exec=$program --fullscreen" "$entry" || fail "$entry: does not start $program fullscreen"
  grep -qx "Icon=$program" "$entry" || fail "$entry: its icon is not $program"

  for size in 48 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$program.png"
    [[ -f $icon ]] || continue
    # The PNG signature, then IHDR with the width and height as 32-bit big-endian words.
    bytes=($(od -An -tu1 -N24 "$icon"))
    signature="${bytes[*]:0:8}"
    width=$(( (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19] ))
    height=$(( (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23] ))
    [[ $signature == "137 80 78 71 13 10 26 10" ]] || fail "$icon: not a PNG"
    [[ $width == "$size" && $height == "$size" ]] || fail "$icon: ${width}x$height, not ${size}x$size"
  done
done

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 \
    || fail "$metainfo: appstreamcli validate: $(cat "$work/appstream.log")"
  grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" \
    || fail "$metainfo: no release $version"
  grep -q "<screenshot type=\"default\">" "$metainfo" || fail "$metainfo: no default screenshot"
fi

# Each program as an XScreenSaver hack: a link where XScreenSaver looks for
# it, and a settings file that names it and its --root.
for program in envface litface depthface; do
  link="$prefix/libexec/xscreensaver/$program"
  [[ -L $link ]] || continue
  [[ $(readlink -f "$link") == "$(readlink -f "$prefix/bin/$program")" ]] || fail "$link: not a link to bin/$program"
  [[ $(readlink "$link") != /* ]] || fail "$link: an absolute link, which a staged install breaks"
  config="$prefix/share/xscreensaver/config/$program.xml"
  [[ -f $config ]] || continue
  grep -q "<screensaver name=\"$program\" _label=\"[^\"]*\">" "$config" || fail "$config: does not name $program"
  grep -q '<command arg="--root"/>' "$config" || fail "$config: does not give --root"
  grep -q "<_description>" "$config" || fail "$config: no description"
done

for page in "$prefix"/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) \
    || fail "$page: man could not render it"
  [[ -z $warnings ]] || fail "$page: man --warnings: $warnings"
  zcat "$page" | head -n 1 | grep -q "\"mask13 $version\"" || fail "$page: its header does not name mask13 $version"
done

# No program needs a library the loader cannot find (such as one left in the build tree).
for program in "$prefix"/bin/*; do
  if ldd "$program" | grep -q "not found"; then
    fail "$program: libraries not found: $(ldd "$program" | grep "not found" | tr -s ' \t\n' ' ')"
  fi
done

# The installed facecap writes the recorded frames and says the project's version.
if [[ -x $prefix/bin/facecap ]]; then
  said=$("$prefix/bin/facecap" --version 2>&1) || fail "installed facecap --version: exit status $?: $said"
  [[ $said == "facecap (mask13) $version" ]] \
    || fail "installed facecap --version says '$said', not 'facecap (mask13) $version'"
  for program in envface litface depthface; do
    if ! "$prefix/bin/facecap" "$program" --frames 3 --hashes >"$work/$program.hashes" 2>"$work/$program.err"; then
      fail "installed facecap $program: $(cat "$work/$program.err")"
    elif ! head -n 3 "$golden/$program.sha256" | cmp -s - "$work/$program.hashes"; then
      fail "installed facecap $program: the first frames differ from $golden/$program.sha256"
    fi
  done
fi

if ((failures)); then
  echo "$failures failures; the install tree is in $prefix" >&2
  exit 1
fi
echo "install tree: $(wc -l <"$work/installed") files, every validator passed"
