#!/usr/bin/env bash
# Measures the whole conversion (Release build in build-rel/) against its floor:
#   bash scripts/bench-export.sh [SIZES...]      (default sizes: 1000 10000 50000)
# First the example file Musterdatei_3.1_2008-003.X86 and a generated GAEB 2000 bill of the
# same size (2,560 positions), each with bench_export's full report; then generated bills of
# each size in both formats: time per position (median of the runs) and the process's peak
# memory, set against `xmllint --noout` for DA XML and against 5 x file size + 30 MB for
# GAEB 2000. The generated files live in a temporary folder and are removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(1000 10000 50000)

cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DQUENDAL_TESTS=OFF >/dev/null
cmake --build build-rel -j4 --target bench_export >/dev/null
BENCH=build-rel/bench/bench_export
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# Peak resident memory of a command in MB, as /usr/bin/time -v reports it.
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ { printf "%.1f", $NF / 1024 }'
}

EXAMPLE=../shared/samples/gaeb-musterdateien/Musterdatei_3.1_2008-003.X86
if [ -f "$EXAMPLE" ]; then
  "$BENCH" "$EXAMPLE" --runs 11
  echo
fi
python3 scripts/gen_bill.py "$TMP/bill-2560.p86" --positions 2560 --prices
"$BENCH" "$TMP/bill-2560.p86" --runs 11
echo

printf "%-6s %9s %10s %10s %12s %12s %8s\n" format positions "us/pos" whole/floor "peak MB" "limit MB" "peak/limit"
for N in "${SIZES[@]}"; do
  for EXT in x83 p83; do
    F="$TMP/bill-$N.$EXT"
    python3 scripts/gen_bill.py "$F" --positions "$N"
    RUNS=5
    [ "$N" -ge 10000 ] && RUNS=3
    OUT=$("$BENCH" "$F" --runs "$RUNS")
    US=$(awk '/^  whole / { gsub(/[(]/, "", $3); print $3 }' <<<"$OUT")
    RATIO=$(awk '/whole\/floor/ { print $2 }' <<<"$OUT")
    PEAK=$(peak_mb "$BENCH" "$F" --runs 1)
    if [ "$EXT" = x83 ]; then
      XML=$(peak_mb xmllint --noout "$F")
      LIMIT=$(awk -v x="$XML" 'BEGIN { printf "%.1f", 1.5 * x }')
    else
      LIMIT=$(awk -v s="$(stat -c %s "$F")" 'BEGIN { printf "%.1f", 5 * s / 1048576 + 30 }')
    fi
    printf "%-6s %9s %10s %10s %12s %12s %8.2f\n" "$EXT" "$N" "$US" "$RATIO" "$PEAK" "$LIMIT" \
      "$(awk -v p="$PEAK" -v l="$LIMIT" 'BEGIN { print p / l }')"
    rm -f "$F"
  done
done
