#!/usr/bin/env bash
# Installs what building and running Quendal needs, builds the program alone (Release, in
# build-run/) and starts it, passing its arguments on (a GAEB file to convert). Without a
# display the file, or a small sample bill, is converted on a virtual display instead, and the
# script says where the PDF is or why there is none. The tests come with scripts/test.sh.
set -euo pipefail
# Paths given relative to the caller's folder keep naming the same files after the cd below.
args=()
for a in "$@"; do
  if [ -e "$a" ] && [ "${a#/}" = "$a" ]; then a="$PWD/$a"; fi
  args+=("$a")
done
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
# -O2 rather than CMake's -O3: g++ 12 warns falsely about std::string copies at -O3
# (-Wrestrict), which a newcomer would take for errors of the build.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUENDAL_TESTS=OFF >/dev/null
cmake --build build-run --target quendal -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-run/app/quendal "${args[@]}"
fi
exec bash scripts/headless.sh --build build-run "${args[@]}"
