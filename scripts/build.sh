#!/usr/bin/env bash
# Configures and builds Quendal into build/ (release build with debug info, warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAL_WERROR=ON "$@" >/dev/null
cmake --build build -j "$(nproc)"
