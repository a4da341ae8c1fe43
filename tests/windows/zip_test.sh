#!/usr/bin/env bash
# The Windows download as CPack makes it from the Windows build: one folder
# named as the zip, holding the programs, the screensavers, the DOS folder,
# README.txt and LICENSE.txt as Windows text, and nothing else.
#   zip_test.sh WINDOWS_BUILD SOURCE VERSION CPACK OBJDUMP
set -euo pipefail
build=$1 source=$2 version=$3 cpack=$4 objdump=$5
name=mask13-$version-windows-x86_64
rm -rf "$build/packages"
(cd "$build" && "$cpack" -G ZIP >/dev/null)
zip=$build/packages/$name.zip
[[ -f $zip ]] || { echo "no $zip" >&2; exit 1; }
want=$(printf '%s\n' "$name/DOS/" "$name/DOS/DEPTHFAC.COM" "$name/DOS/ENVFACE.COM" "$name/DOS/LITFACE.COM" \
  "$name/DOS/README.txt" "$name/DOS/dosbox.conf" "$name/LICENSE.txt" "$name/README.txt" \
  "$name/depthface.exe" "$name/depthface.scr" "$name/envface.exe" "$name/envface.scr" "$name/litface.exe" \
  "$name/litface.scr" | sort)
got=$(unzip -Z1 "$zip" | sort)
status=0
if [[ $got != "$want" ]]; then
  echo "the zip holds other files than it should:" >&2
  diff <(echo "$want") <(echo "$got") >&2 || true
  status=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
# Windows text, and the same words as the sources.
for pair in "README.txt|" "LICENSE.txt|$source/LICENSE" "DOS/README.txt|$source/data/dos/README.txt"; do
  file=${pair%%|*} from=${pair#*|}
  text=$work/$name/$file
  [[ -f $text ]] || continue
  lines=$(wc -l <"$text") crlf=$(grep -c $'\r$' "$text" || true)
  [[ $lines == "$crlf" ]] || { echo "$file: $((lines - crlf)) of $lines lines do not end in CR LF" >&2; status=1; }
  if [[ -n $from ]] && ! cmp -s <(tr -d '\r' <"$text") "$from"; then
    echo "$file is not $from" >&2
    status=1
  fi
done
grep -q "Version $version\." "$work/$name/README.txt" || { echo "README.txt does not give the version $version" >&2; status=1; }
# Each program and screensaver is a 64-bit Windows GUI program that needs no
# DLL but Windows' own beside it.
system_dlls=" gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll winmm.dll "
for exe in "$work/$name"/*.exe "$work/$name"/*.scr; do
  headers=$("$objdump" -p "$exe")
  grep -q '^Magic[[:space:]]*020b' <<<"$headers" || { echo "$exe: not a 64-bit program" >&2; status=1; }
  grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers" || { echo "$exe: not for the GUI subsystem" >&2; status=1; }
  for dll in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z'); do
    [[ $system_dlls == *" $dll "* ]] || { echo "$exe needs $dll" >&2; status=1; }
  done
done
exit $status
