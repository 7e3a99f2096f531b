#!/usr/bin/env bash
# Times our .xls reader against python3-xlrd on the same 100 workbooks
# (600 rows x 12 columns each), in processor time, best of several rounds.
# Usage: bench/reader_xls/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
fixtures=${TMPDIR:-/tmp}/tamsorel-bench-xls
if [ ! -f "$fixtures/.done" ]; then
  rm -rf "$fixtures" && mkdir -p "$fixtures"
  /usr/bin/python3 "$root/bench/gen_fixtures.py" xls "$fixtures" >/dev/null
  touch "$fixtures/.done"
fi
# A fresh checkout has no build yet: configure it as scripts/build.sh would.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_reader_xls >/dev/null
ours=$("$build/bench/reader_xls/bench_reader_xls" "$fixtures" 10)
peer=$(/usr/bin/python3 "$root/bench/reader_xls/xlrd_read.py" "$fixtures" 3)
echo "$ours" | sed 's/^/ours  /'
echo "xlrd       $peer"
t_peer=$(echo "$peer" | awk '{print $NF}')
echo "$ours" | awk -v b="$t_peer" '{ printf "ratio (%s): ours is %.1fx faster than python3-xlrd (target >= 30x)\n", $1, b / $NF }'
