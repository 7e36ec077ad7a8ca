#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Quendal, passing its arguments on (a
# GAEB file to convert). Without a display the file, or a small sample bill, is converted on a
# virtual display instead, and the script says where the PDF is.
set -euo pipefail
# Paths given relative to the caller's folder keep naming the same files after the cd below.
args=()
for a in "$@"; do
  if [ -e "$a" ] && [ "${a#/}" = "$a" ]; then a="$PWD/$a"; fi
  args+=("$a")
done
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/quendal "${args[@]}"
fi
exec bash scripts/headless.sh "${args[@]}"
