#!/usr/bin/env bash
# Installs what is missing, builds and starts Quendal (optionally with a GAEB file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x build/app/quendal ]; then
  exec build/app/quendal "$@"
fi
echo "Built the libraries in build/. The program's window is not built yet, so there is nothing to start."
