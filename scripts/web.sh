#!/usr/bin/env bash
# Sets up what the web page's build needs, builds it into build-web/site/ and
# serves it on 127.0.0.1, printing the address to open.
# Usage: scripts/web.sh [PORT]   (default 8013; another free port if it is taken)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8013}"
if ! [[ "$port" =~ ^[0-9]+$ ]] || ((port > 65535)); then
  echo "usage: scripts/web.sh [PORT]   ($port is not a port number)" >&2
  exit 2
fi
scripts/setup.sh web >&2
cmake --preset web >&2
cmake --build --preset web >&2
exec python3 platform/web/serve.py --port "$port" build-web/site
