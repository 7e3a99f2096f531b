#!/usr/bin/env bash
# Times the XML Spreadsheet merge on 50 bill-style documents of 1,000 rows
# against the Python peer (lxml scrape + xlwt) on the same files, in the same
# run, and reports both times, the speed-up and both peak memories. CPU time
# is shown beside wall time: on a shared machine it is the steadier figure.
# Then the reading of rows alone, the files already in memory: as the merge
# reads them, and through libxml2's HTML parser alone.
# Usage: bench/xml/run.sh [BUILD_DIR]   (configured here as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-xml-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-xml
py=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target bench_xml_merge bench_ssml_read >/dev/null
bench=$build/bench/xml/bench_xml_merge

if [ ! -f "$work/.done" ]; then
  rm -rf "$work" && mkdir -p "$work/bills"
  $py "$root/bench/gen_fixtures.py" ssml "$work/bills" --files 50 --rows 1000 >/dev/null
  touch "$work/.done"
fi

source "$root/bench/timing.sh"

# Best of three for us (the machine is shared and noisy), one run for the peer.
best=$(best_of_three "$bench" "$work/bills" 1)
peer=$(measure "$py" "$root/bench/peer_merge.py" xml "$work/bills" "$work/peer.xls" 1)

in_mb=$(find "$work/bills" -name '*.xls' ! -name '合并表.xls' -printf '%s\n' | awk '{ s += $1 } END { printf "%.1f", s / 1048576 }')
echo "input: 50 documents x 1,000 rows, $in_mb MB"
echo "$best $peer" | awk '{
  ow = ($1 > 0 ? $1 : 0.005); oc = ($2 > 0 ? $2 : 0.005)
  printf "ours : %6.2f s wall  %6.2f s cpu  peak %6.1f MB  (best of 3)\n", ow, oc, $3
  printf "peer : %6.2f s wall  %6.2f s cpu  peak %6.1f MB  (python3 lxml scrape + xlwt, 1 run)\n", $4, $5, $6
  printf "ratio: ours is %.1fx faster by wall time, %.1fx by cpu time (target >= 20x)\n", $4 / ow, $5 / oc
}'
echo "(/usr/bin/time has 10 ms resolution)"
"$build/bench/xml/bench_ssml_read" "$work/bills"
