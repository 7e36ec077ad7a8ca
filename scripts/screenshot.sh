#!/usr/bin/env bash
# Takes a picture of the window after a successful run, on a virtual display with the DejaVu
# fonts, to be compared by eye with the window's layout.
#   scripts/screenshot.sh [OUT.png [GAEB-FILE]]     (default build/screenshot.png, the sample bill)
set -euo pipefail
out="${1:-build/screenshot.png}"
[ "${out#/}" = "$out" ] && [ $# -ge 1 ] && out="$PWD/$out"
shift || true
bill=()
if [ $# -ge 1 ]; then
  bill=("$1")
  [ "${1#/}" = "$1" ] && bill=("$PWD/$1")
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh imagemagick
bash scripts/build.sh
bash scripts/headless.sh --screenshot "$out" "${bill[@]}"
