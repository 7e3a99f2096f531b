#!/usr/bin/env bash
# Peak memory of our merges against the bound we hold them to, twice the output
# plus the largest input plus 16 MB: one 65,000 x 20 workbook (both workbook
# merges), the 100-file folders of bench/gen_fixtures.py, CSV files of 275,000
# and 1,000,000 rows x 20 columns merged into .xlsx (held also to 64 MB plus
# the output), 400 MB HTML tables of empty cells and of one long row, and how
# soon a CSV of 500 MB of short records, far past the rows an .xls sheet
# holds, is refused.
# Only our console runs here; bench/merge/run.sh compares speed.
# Usage: bench/memory/run.sh [BUILD_DIR]   (configured as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-memory
py=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console >/dev/null
console=$build/tamsorel-console

make_once() {  # FOLDER COMMAND...
  local folder=$1; shift
  if [ ! -f "$folder/.done" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    "$@" >/dev/null
    touch "$folder/.done"
  fi
}
make_once "$work/wide" $py "$root/bench/memory/make_inputs.py" wide "$work/wide/大表.xlsx"
make_once "$work/long-csv" $py "$root/bench/memory/make_inputs.py" long-csv "$work/long-csv/长.csv"
make_once "$work/csv-52mb" $py "$root/bench/memory/make_inputs.py" wide-csv "$work/csv-52mb/表.csv" --rows 275000
make_once "$work/csv-1m" $py "$root/bench/memory/make_inputs.py" wide-csv "$work/csv-1m/大表.csv" --rows 1000000
make_once "$work/html-empty" $py "$root/bench/memory/make_inputs.py" html-empty "$work/html-empty/空表.xls" --megabytes 400
make_once "$work/html-row" $py "$root/bench/memory/make_inputs.py" html-row "$work/html-row/长行.xls" --megabytes 400
for kind in xlsx xls csv; do
  make_once "$work/$kind" $py "$root/bench/gen_fixtures.py" "$kind" "$work/$kind"
done

largest_input() { find "$1" -maxdepth 1 -type f ! -name '合并表.xls*' ! -name .done -printf '%s\n' | sort -n | tail -1; }

# Prints "WALL CPU PEAK_KB STATUS" for one run of the console.
measure() {
  local status=0
  /usr/bin/time -o "$work/time.txt" -f "%e %U %S %M" "$console" "$@" >/dev/null 2>"$work/stderr.txt" || status=$?
  # time notes a failing status on a line of its own before the figures.
  tail -1 "$work/time.txt" | awk -v s="$status" '{ printf "%s %.2f %s %s\n", $1, $2 + $3, $4, s }'
}

printf '%-14s %8s %10s %10s %7s %7s %s\n' merge peak_MB out+in_MB bound_MB mem_x cpu_s verdict
# LABEL FOLDER FLAGS [refused]: with "refused", a merge that stops with a
# message counts too (its output is then none).
memory_case() {
  local label=$1 folder=$2 flags=$3 refused=${4:-}
  local best="" line
  for _ in 1 2 3; do  # memory barely varies; the lowest of three shrugs off a stray spike
    rm -f "$folder/合并表.xls" "$folder/合并表.xlsx"
    line=$(measure "$folder" $flags)
    [ "${line##* }" = 0 ] || [ -n "$refused" ] || { echo "$label failed:"; cat "$work/stderr.txt"; return 1; }
    if [ -z "$best" ] || [ "$(echo "$line" | cut -d' ' -f3)" -lt "$(echo "$best" | cut -d' ' -f3)" ]; then best=$line; fi
  done
  local out=0 in f
  for f in "$folder/合并表.xls" "$folder/合并表.xlsx"; do [ -f "$f" ] && out=$(stat -c %s "$f"); done
  in=$(largest_input "$folder")
  echo "$label $best $out $in" | awk '{
    kb=$4; base=($6+$7)/1048576; bound=2*base+16; peak=kb/1024;
    printf "%-14s %8.1f %10.1f %10.1f %6.2fx %7.2f %s\n", $1, peak, base, bound, peak/base, $3, peak <= bound ? "within" : "OVER" }'
  [ "${best##* }" = 0 ] || { echo "  (refused: $(tail -1 "$work/stderr.txt"))"; }
  # The CSV files merged into .xlsx are also held to 64 MB plus their output.
  if [ "${label#csv-}" != "$label" ]; then
    echo "$best $out" | awk '{ peak=$3/1024; lim=64+$5/1048576;
      printf "  %.1f MB against 64 MB + output = %.1f MB: %s\n", peak, lim, peak <= lim ? "within" : "OVER" }'
  fi
}
memory_case wide-stacked "$work/wide" --xls
memory_case wide-sheets "$work/wide" --sheets
memory_case stack-xlsx "$work/xlsx" --xls
memory_case stack-xls "$work/xls" --xls
memory_case sheets-xlsx "$work/xlsx" --sheets
memory_case sheets-xls "$work/xls" --sheets
memory_case csv "$work/csv" --csv
memory_case csv-52mb "$work/csv-52mb" "--csv --xlsx"
memory_case csv-1m "$work/csv-1m" "--csv --xlsx"
memory_case html-empty "$work/html-empty" "--xls --xlsx" refused
memory_case html-row "$work/html-row" "--xls --xlsx" refused

line=$(measure "$work/long-csv" --csv)
echo "$line $(stat -c %s "$work/long-csv/长.csv")" | awk '{
  printf "\n500 MB CSV past the row limit: refused after %.2f s wall, %.2f s CPU, peak %.0f MB (input %.0f MB)\n",
         $1, $2, $3/1024, $5/1048576 }'
grep -q "合并后的行数超过" "$work/stderr.txt" || { echo "unexpected outcome:"; cat "$work/stderr.txt"; exit 1; }
echo "mem_x = peak resident memory / (output + largest input); bound = 2 x (output + largest input) + 16 MB."
