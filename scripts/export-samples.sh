#!/usr/bin/env bash
# Converts every public sample and every report fixture with a fixed clock into OUTDIR, so the
# PDFs of two builds can be compared byte for byte:
#   bash scripts/export-samples.sh OUTDIR [BUILD_DIR]
#   diff -rq OLD NEW
set -euo pipefail
out=$1
build=${2:-build}
cd "$(dirname "$0")/.."
cmake --build "$build" --target export_fixed -j "$(nproc)" >/dev/null
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find ../shared/samples tests/data/report -type f ! -name '*.md' -print0 | sort -z)
"$build/tests/export_fixed" "$out" "${files[@]}"
echo "${#files[@]} files converted into $out"
