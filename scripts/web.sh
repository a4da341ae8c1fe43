#!/usr/bin/env bash
# Sets up what the web page's build needs, builds it into build-web/site/ and
# serves it on 127.0.0.1, printing the address to open.
# Usage: scripts/web.sh [PORT]   (default 8013, or another free port if that one is
#                                taken; a port named here is that port or none)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8013}
# Read as a decimal number (leading zeros and all), before anything is installed.
digits=${port#"${port%%[!0]*}"}
if (($# > 1)) || ! [[ $port =~ ^[0-9]+$ ]] || ((${#digits} > 5)) || ((10#${digits:-0} > 65535)); then
  echo "usage: scripts/web.sh [PORT]   (${*:-''} is not a port number, 0 to 65535)" >&2
  exit 2
fi
# Only a port named here is passed on: the server takes another when its own default is taken.
serve=(python3 platform/web/serve.py)
(($#)) && serve+=(--port "$((10#${digits:-0}))")
# Another script building in build-web/ is waited for; the lock is let go
# before serving, so that one can build while this serves.
source scripts/lib/lock.sh
lock_build_folder scripts/web.sh build-web
scripts/setup.sh web >&2
cmake --preset web >&2
cmake --build --preset web >&2
exec 9>&-
exec "${serve[@]}" build-web/site
