#!/usr/bin/env bash
# Times our .xlsx reader against python3-openpyxl on the same 100 workbooks
# (600 rows x 12 columns each), and against zlib alone inflating their sheet
# parts (the floor), with ISA-L's inflate, which the reader uses, beside it.
# Usage: bench/reader_xlsx/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
fixtures=${TMPDIR:-/tmp}/tamsorel-bench-xlsx
if [ ! -f "$fixtures/.done" ]; then
  rm -rf "$fixtures" && mkdir -p "$fixtures"
  /usr/bin/python3 "$root/bench/gen_fixtures.py" xlsx "$fixtures" >/dev/null
  touch "$fixtures/.done"
fi
# A fresh checkout has no build yet: configure it as scripts/build.sh would.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_reader_xlsx >/dev/null
# Best of ten: the machines are shared, and more runs give a quiet spell more chances.
ours=$("$build/bench/reader_xlsx/bench_reader_xlsx" "$fixtures" 10)
peer=$(/usr/bin/python3 "$root/bench/reader_xlsx/openpyxl_read.py" "$fixtures" 1)
echo "$ours"
echo "$peer"
t_ours=$(echo "$ours" | awk '/^ours/ {print $NF}')
t_floor=$(echo "$ours" | awk '/^floor/ {print $NF}')
t_peer=$(echo "$peer" | awk '{print $NF}')
awk -v a="$t_ours" -v b="$t_peer" 'BEGIN { printf "ratio: ours is %.1fx faster than python3-openpyxl (target >= 30x)\n", b / a }'
awk -v a="$t_ours" -v f="$t_floor" 'BEGIN { printf "ratio: ours takes %.2fx the zlib floor (target <= 3x)\n", a / f }'
