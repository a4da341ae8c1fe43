#!/usr/bin/env bash
# Makes the committed pictures again from the programs' own frames, with facecap:
#   docs/images/PROGRAM.png   one frame, as facecap writes it
#   docs/images/PROGRAM.gif   the first three seconds, as facecap writes them
#   data/icons/SIZE/PROGRAM.png   the icons at 48, 128 and 256 pixels: a square
#       of the picture as a 4:3 monitor shows it (180 columns by 150 rows, the
#       pixels a fifth taller than wide) around the mask, scaled with ImageMagick
# Usage: scripts/make-images.sh [FACECAP]   (default: build/tools/facecap/facecap)
# Look at the pictures before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
facecap="${1:-build/tools/facecap/facecap}"
[[ -x "$facecap" ]] || { echo "make-images.sh: $facecap: no facecap there (build it first)" >&2; exit 1; }
command -v convert >/dev/null || { echo "make-images.sh: convert not found (imagemagick)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# program, frame of the still, frame of the icon, first row of the icon's square
pictures=(
  "envface 0 180 25"
  "litface 20 0 8"
  "depthface 300 180 25"
)
for entry in "${pictures[@]}"; do
  read -r program still icon_frame icon_top <<<"$entry"
  "$facecap" "$program" --frames 1 --start "$still" --png "$work"
  mv "$work/${program}_$(printf %04d "$still").png" "docs/images/$program.png"
  "$facecap" "$program" --frames 210 --gif "docs/images/$program.gif"

  "$facecap" "$program" --frames 1 --start "$icon_frame" --png "$work"
  square="$work/$program-square.png"
  convert "$work/${program}_$(printf %04d "$icon_frame").png" -crop "180x150+70+$icon_top" +repage \
    -filter Lanczos -resize '256x256!' "$square"
  for size in 48 128 256; do
    mkdir -p "data/icons/${size}x${size}"
    convert "$square" -filter Lanczos -resize "${size}x${size}" -strip \
      -define png:exclude-chunks=date,time "data/icons/${size}x${size}/$program.png"
  done
done
ls -l docs/images data/icons/*
