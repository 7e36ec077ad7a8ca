#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/fuzz/. Run one with e.g.
#   build-fuzz/fuzz/fuzz_p2000 -max_total_time=600 fuzz/corpus/p2000
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENDAL_FUZZ=ON -DQUENDAL_TESTS=OFF -DQUENDAL_APP=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
