#!/usr/bin/env bash
# What the merge options cost: each merge through the console program with no
# option and with every option that applies to it, on the same folders of 100
# files x 600 rows x 12 columns (the workbooks with prices, sums and discounts
# number-formatted, as accounting exports are). Reports processor time (user +
# system, steadier than wall time on a shared machine), best of five runs, the
# two taken in turn. With BEFORE=/path/to/an/older/tamsorel-console, every
# merge is timed with it as well, in the same turns. With EACH=1, each
# option of a merge is also timed alone. With INSTRUCTIONS=1, each figure is
# instead the millions of instructions one merge executes, counted by
# valgrind: slow, but the same on a busy machine.
# Usage: [BEFORE=...] [EACH=1] [INSTRUCTIONS=1] bench/merge/options.sh [BUILD_DIR]   (configured as a Release build)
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
  printf '%-26s %8s %8s %7s | %8s %8s %7s\n' merge old_none old_opts ratio none options ratio
else
  printf '%-26s %8s %8s %7s\n' merge none options ratio
fi
# One line: the merge without and with the options given.
line() {
  local label=$1 folder=$work/$2 merge=$3
  shift 3
  local none="" all="" old_none="" old_all=""
  for _ in $(seq "$rounds"); do
    if [ -n "$before" ]; then
      old_none=$(min "$old_none" "$(cpu "$before" "$folder" $merge)")
      old_all=$(min "$old_all" "$(cpu "$before" "$folder" $merge "$@")")
    fi
    none=$(min "$none" "$(cpu "$console" "$folder" $merge)")
    all=$(min "$all" "$(cpu "$console" "$folder" $merge "$@")")
  done
  if [ -n "$before" ]; then
    awk -v l="$label" -v o="$old_none" -v p="$old_all" -v n="$none" -v a="$all" \
      'BEGIN { printf "%-26s %8.2f %8.2f %6.2fx | %8.2f %8.2f %6.2fx\n", l, o, p, p/o, n, a, a/n }'
  else
    awk -v l="$label" -v n="$none" -v a="$all" 'BEGIN { printf "%-26s %8.2f %8.2f %6.2fx\n", l, n, a, a/n }'
  fi
}
# The merge with all its options; with EACH=1 first with each alone ("--sheet
# NAME --skip-missing-sheet" counts as one).
run_case() {
  local label=$1 folder=$2 merge=$3
  shift 3
  if [ "${EACH:-}" = 1 ]; then
    local options=("$@") i=0
    while [ $i -lt ${#options[@]} ]; do
      local one=("${options[$i]}")
      if [ "${options[$i]}" = --sheet ]; then
        one+=("${options[$((i + 1))]}")
        i=$((i + 1))
        # It goes only with --sheet.
        if [ "${options[$((i + 1))]:-}" = --skip-missing-sheet ]; then one+=(--skip-missing-sheet); i=$((i + 1)); fi
      fi
      line "$label ${one[*]}" "$folder" "$merge" "${one[@]}"
      i=$((i + 1))
    done
  fi
  line "$label" "$folder" "$merge" "$@"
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
  line "xlsx${option#-}" xlsx --xls "$option"
  line "csv${option#-}" csv --csv "$option"
done
if [ "$rounds" = 1 ]; then
  echo "millions of instructions of one merge; ratio: options / none (target <= 1.3x)"
else
  echo "cpu seconds (user + system) of 10 merges, best of 5; ratio: options / none (target <= 1.3x)"
fi
[ -n "$before" ] && echo "old_none, old_opts: the same merges by BEFORE (target: none no worse than old_none)"
exit 0
