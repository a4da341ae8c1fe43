#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds all of mask13 and runs every test.
# Usage: scripts/test.sh [PRESET]   (a test preset of CMakePresets.json; default: the
#                                   optimised build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# The test presets' names, read before anything is installed (there may be
# no CMake yet to list them).
presets=$(sed -n '/"testPresets"/,$s/.*{ *"name": *"\([^"]*\)".*/\1/p' CMakePresets.json)
if (($# > 1)); then
  echo "usage: scripts/test.sh [PRESET]   (one preset, not $#)" >&2
  exit 2
fi
if ! grep -qxF -- "$preset" <<<"$presets"; then
  echo "scripts/test.sh: no test preset '$preset'; the test presets are $(paste -sd, <<<"$presets" | sed 's/,/, /g')" >&2
  exit 2
fi
source scripts/lib/lock.sh
refuse_unbuildable_clone scripts/test.sh
scripts/setup.sh test
# The preset's build folder (python3 is installed by now), its lock taken for
# the configure, the build and the tests: another script that builds there waits.
build=$(python3 - "$preset" <<'EOF'
import json, sys
presets = json.load(open("CMakePresets.json"))
configure = {p["name"]: p for p in presets["configurePresets"]}
test = next(p for p in presets["testPresets"] if p["name"] == sys.argv[1])
preset = configure[test["configurePreset"]]
while "binaryDir" not in preset:
    inherits = preset["inherits"]
    preset = configure[inherits if isinstance(inherits, str) else inherits[0]]
print(preset["binaryDir"].replace("${sourceDir}/", "", 1))
EOF
)
lock_build_folder scripts/test.sh "$build"
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
