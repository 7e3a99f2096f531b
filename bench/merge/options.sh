#!/usr/bin/env bash
# What the merge options cost: each merge through the console program with no
# option and with every option that applies to it, on the same folders of 100
# files x 600 rows x 12 columns (the workbooks with prices, sums and discounts
# number-formatted, as accounting exports are). Reports processor time (user +
# system, steadier than wall time on a shared machine), best of five runs, the
# two taken in turn. With BEFORE=/path/to/an/older/tamsorel-console, the
# no-option merges are timed with it as well, in the same turns. With
# INSTRUCTIONS=1, each figure is instead the millions of instructions one
# merge executes, counted by valgrind: slow, but the same on a busy machine.
# Usage: [BEFORE=...] [INSTRUCTIONS=1] bench/merge/options.sh [BUILD_DIR]   (configured as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-options
py=/usr/bin/python3
before=${BEFORE:-}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console >/dev/null
console=$build/tamsorel-console

for kind in xlsx xls csv ssml; do
  if [ ! -f "$work/$kind/.done" ]; then
    rm -rf "$work/$kind" && mkdir -p "$work/$kind"
    extra=()
    case $kind in xls|xlsx) extra=(--formats) ;; esac
    $py "$root/bench/gen_fixtures.py" "$kind" "$work/$kind" "${extra[@]}" >/dev/null
    touch "$work/$kind/.done"
  fi
done

# Prints the processor seconds of ten runs of the command: one merge takes
# a tenth of a second or less, near the clock's 10 ms grain.
cpu() {
  local report=$work/time.txt
  if ! /usr/bin/time -o "$report" -f "%U %S" sh -c 'for i in 1 2 3 4 5 6 7 8 9 10; do "$@" || exit 1; done' sh "$@" \
      >/dev/null 2>"$work/stderr.txt"; then
    echo "failed: $*" >&2
    cat "$work/stderr.txt" >&2
    return 1
  fi
  awk '{ printf "%.3f\n", $1 + $2 }' "$report"
}
if [ "${INSTRUCTIONS:-}" = 1 ]; then
  cpu() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/stderr.txt" ||
      { echo "failed: $*" >&2; cat "$work/stderr.txt" >&2; return 1; }
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/stderr.txt" | awk '{ printf "%.1f\n", $1 / 1e6 }'
  }
  rounds=1
else
  rounds=5
fi
min() { if [ -z "$1" ] || awk -v a="$2" -v b="$1" 'BEGIN{exit !(a<b)}'; then echo "$2"; else echo "$1"; fi; }

if [ -n "$before" ]; then
  printf '%-12s %8s %8s %7s | %8s %7s\n' merge before none ratio options ratio
else
  printf '%-12s %8s %8s %7s\n' merge none options ratio
fi
run_case() {
  local label=$1 folder=$work/$2 merge=$3
  shift 3
  local none="" all="" old=""
  for _ in $(seq "$rounds"); do
    [ -n "$before" ] && old=$(min "$old" "$(cpu "$before" "$folder" $merge)")
    none=$(min "$none" "$(cpu "$console" "$folder" $merge)")
    all=$(min "$all" "$(cpu "$console" "$folder" $merge "$@")")
  done
  if [ -n "$before" ]; then
    awk -v l="$label" -v o="$old" -v n="$none" -v a="$all" \
      'BEGIN { printf "%-12s %8.2f %8.2f %6.2fx | %8.2f %6.2fx\n", l, o, n, n/o, a, a/n }'
  else
    awk -v l="$label" -v n="$none" -v a="$all" 'BEGIN { printf "%-12s %8.2f %8.2f %6.2fx\n", l, n, a, a/n }'
  fi
}

rows="--drop-totals --dedupe --report"
run_case stack-xlsx xlsx --xls --source-column --align-headers --keep-formats --numbers --all-sheets --recursive $rows
run_case stack-xls xls --xls --source-column --align-headers --keep-formats --numbers --all-sheets --recursive $rows
run_case sheets-xlsx xlsx --sheets --sheet-names --keep-formats --numbers --all-sheets --recursive --report
run_case sheets-xls xls --sheets --sheet-names --keep-formats --numbers --all-sheets --recursive --report
# The sheet of a name instead of every sheet (the two choose sheets one way at a time).
run_case named-xlsx xlsx --xls --source-column --align-headers --keep-formats --numbers --recursive --sheet 数据 \
  --skip-missing-sheet $rows
run_case named-xls xls --xls --source-column --align-headers --keep-formats --numbers --recursive --sheet 数据 \
  --skip-missing-sheet $rows
run_case csv csv --csv --source-column --align-headers --numbers --recursive $rows
run_case xml ssml "--xml --header-rows 3" --source-column --align-headers --recursive $rows
# Each option that judges rows whole, alone: a workbook merge that reads cell by
# cell, and the CSV merge that holds each file's records.
for option in $rows; do
  run_case "xlsx${option#-}" xlsx --xls "$option"
  run_case "csv${option#-}" csv --csv "$option"
done
if [ "$rounds" = 1 ]; then
  echo "millions of instructions of one merge; ratio: options / none (target <= 1.3x)"
else
  echo "cpu seconds (user + system) of 10 merges, best of 5; ratio: options / none (target <= 1.3x)"
fi
[ -n "$before" ] && echo "before / none: the same merge with no option, by BEFORE and by this build (target: no worse)"
exit 0
