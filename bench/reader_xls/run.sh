#!/usr/bin/env bash
# Times our .xls reader against python3-xlrd on the same 100 workbooks
# (600 rows x 12 columns each). Usage: bench/reader_xls/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
fixtures=${TMPDIR:-/tmp}/tamsorel-bench-xls
if [ ! -f "$fixtures/.done" ]; then
  rm -rf "$fixtures" && mkdir -p "$fixtures"
  /usr/bin/python3 "$root/../shared/bench/gen_fixtures.py" xls "$fixtures" >/dev/null
  touch "$fixtures/.done"
fi
cmake --build "$build" -j2 --target bench_reader_xls >/dev/null
ours=$("$build/bench/reader_xls/bench_reader_xls" "$fixtures" 5)
peer=$(/usr/bin/python3 "$root/bench/reader_xls/xlrd_read.py" "$fixtures" 2)
echo "ours : $ours"
echo "xlrd : $peer"
t_ours=$(echo "$ours" | awk '{print $NF}')
t_peer=$(echo "$peer" | awk '{print $NF}')
awk -v a="$t_ours" -v b="$t_peer" 'BEGIN { printf "ratio: ours is %.1fx faster than python3-xlrd (target >= 30x)\n", b / a }'
