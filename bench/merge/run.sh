#!/usr/bin/env bash
# Times the three merges end to end through the console program against the
# classic Python stack (xlrd + xlwt) doing the same merges, in the same run, on
# folders of 100 files x 600 rows x 12 columns. Reports times, speed-ups and
# our peak memory against the size of the output plus the largest input.
# Usage: bench/merge/run.sh [BUILD_DIR]   (configured as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-merge
py=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console >/dev/null
console=$build/tamsorel-console

# Each kind in a folder of its own, so that every merge sees only its inputs.
for kind in xlsx xls csv; do
  if [ ! -f "$work/$kind/.done" ]; then
    rm -rf "$work/$kind" && mkdir -p "$work/$kind"
    $py "$root/bench/gen_fixtures.py" "$kind" "$work/$kind" >/dev/null
    touch "$work/$kind/.done"
  fi
done
mkdir -p "$work/peer"

source "$root/bench/timing.sh"

largest_input() { find "$1" -maxdepth 1 -type f ! -name '合并表.xls' ! -name .done -printf '%s\n' | sort -n | tail -1; }

printf '%-12s %7s %7s %7s | %7s %7s %7s | %8s %9s %6s\n' merge wall wall_py ratio cpu cpu_py ratio peak_MB out+in_MB mem_x
run_case() {
  local label=$1 flag=$2 peer_mode=$3 kind=$4
  local folder=$work/$kind
  local ours peer
  ours=$(best_of_three "$console" "$folder" "$flag")
  peer=$(measure "$py" "$root/bench/peer_merge.py" "$peer_mode" "$folder" "$work/peer/$label.xls" 1)
  local out_bytes in_bytes
  out_bytes=$(stat -c %s "$folder/合并表.xls")
  in_bytes=$(largest_input "$folder")
  echo "$label $ours $peer $out_bytes $in_bytes" | awk '{
    l=$1; ow=$2; oc=$3; mb=$4; pw=$5; pc=$6; ob=$8; ib=$9; base=ob+ib;
    if (ow <= 0) ow = 0.005; if (oc <= 0) oc = 0.005;
    printf "%-12s %7.2f %7.2f %6.1fx | %7.2f %7.2f %6.1fx | %8.1f %9.1f %5.2fx\n",
           l, ow, pw, pw/ow, oc, pc, pc/oc, mb, base/1048576, mb*1048576/base }'
}

run_case stack-xlsx --xls stack xlsx
run_case stack-xls --xls stack xls
run_case sheets-xlsx --sheets sheets xlsx
run_case sheets-xls --sheets sheets xls
run_case csv --csv csv csv
echo "ours: best of 3 runs by wall time; peer: 1 run; cpu = user + system seconds, which a busy machine"
echo "disturbs less than wall time; mem_x = our peak resident memory / (output + largest input)."
