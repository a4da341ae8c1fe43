#!/usr/bin/env bash
# Makes docs/images/crt.png again: the sharp look beside the VGA monitor look
# (--crt), each a 480 x 360 part of envface's window at 1600 x 1200 (three
# rows a scan line) around the mask, shown pixel for pixel. Each is a
# screenshot of the program's own window on an Xvfb of the script's own,
# taken with ImageMagick's import once Pause holds the frame, a second after
# the window appeared: the two are frames a few apart.
# Usage: scripts/make-crt-picture.sh [BIN]   (default: build/bin)
# Look at the picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/bin}"
[[ -x "$bin/envface" ]] || { echo "make-crt-picture.sh: $bin/envface: not there (build it first)" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "make-crt-picture.sh: $tool not found (scripts/setup.sh test installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server"; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1700x1300x24 -nolisten tcp -noreset >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY

# The window's picture (the whole window, 4:3), then the part around the mask.
shoot() {  # shoot OUTPUT [OPTION]
  "$bin/envface" --window 1600x1200 "${@:2}" >/dev/null 2>&1 &
  local program=$! window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^envface$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    sleep 0.1
  done
  [[ -n $window ]] || { echo "make-crt-picture.sh: envface showed no window" >&2; exit 1; }
  sleep 1
  xdotool windowfocus --sync "$window" key Pause
  sleep 0.5
  import -window "$window" "$work/window.png"
  kill "$program"
  wait "$program" || true
  convert "$work/window.png" -crop 480x360+440+400 +repage "$1"
}
shoot "$work/sharp.png"
shoot "$work/crt.png" --crt
convert "$work/sharp.png" "$work/crt.png" -bordercolor black -border 4x4 +append -strip \
  -define png:exclude-chunks=date,time docs/images/crt.png
ls -l docs/images/crt.png
