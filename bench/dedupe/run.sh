#!/usr/bin/env bash
# What --dedupe costs on 1,000,000 records: a CSV merge into "合并表.xlsx" of
# 20 bank exports of 50,000 records whose date ranges overlap (a tenth of the
# records repeat), with and without --dedupe, against a Python set of the
# records themselves in the same run. Reports wall and processor time and
# peak memory, best of three for us.
# Usage: bench/dedupe/run.sh [BUILD_DIR]   (configured as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-dedupe
py=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console >/dev/null
console=$build/tamsorel-console

if [ ! -f "$work/.done" ]; then
  rm -rf "$work" && mkdir -p "$work"
  $py "$root/bench/dedupe/make_rows.py" "$work"
  touch "$work/.done"
fi

source "$root/bench/timing.sh"

printf '%-22s %7s %7s %8s\n' run wall cpu peak_MB
none=$(best_of_three "$console" "$work" --csv --numbers --xlsx)
printf '%-22s %7s %7s %8s\n' "merge" $none
dedupe=$(best_of_three "$console" "$work" --csv --numbers --xlsx --dedupe)
printf '%-22s %7s %7s %8s\n' "merge --dedupe" $dedupe
peer=$(measure "$py" "$root/bench/dedupe/peer_dedupe.py" "$work")
printf '%-22s %7s %7s %8s\n' "python set (read only)" $peer
echo "$none $dedupe" | awk '{ printf "--dedupe / none: %.2fx wall, %.2fx cpu, +%.1f MB peak\n", $4/$1, $5/$2, $6-$3 }'
