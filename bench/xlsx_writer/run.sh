#!/usr/bin/env bash
# Builds the .xlsx writer benchmark (Release), writes 200,000 rows x 20 columns
# (half numbers, half text, 3 texts in 10 repeated) with our writer and with
# python3-xlsxwriter in its constant-memory mode in the same run, checks that
# both files hold the same cells, and compares them. Where libxlsxwriter-dev is
# installed, the same cells through libxlsxwriter are timed too.
# Usage: bench/xlsx_writer/run.sh [BUILD_DIR] [ROWS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
rows=${2:-200000}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target xlsx_writer_bench >/dev/null
cmake --build "$build" -j2 --target libxlsxwriter_bench >/dev/null 2>&1 || true

# Every writer writes to memory-backed storage where there is one, so that the
# comparison is of the writers and not of the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT

field() { awk -v k="$1" '$1 == k { print $2 }'; }
ours=$("$build/bench/xlsx_writer/xlsx_writer_bench" "$work/ours.xlsx" "$rows")
theirs=$(/usr/bin/python3 "$root/bench/xlsx_writer/bench_cells.py" "$work/python.xlsx" "$rows")
lib=""
if [ -x "$build/bench/xlsx_writer/libxlsxwriter_bench" ]; then
  lib=$("$build/bench/xlsx_writer/libxlsxwriter_bench" "$work/lib.xlsx" "$rows")
fi

# Both files must hold the same cells, or the timing compares nothing.
"$build/bench/xlsx_writer/xlsx_writer_bench" --compare "$work/ours.xlsx" "$work/python.xlsx"

our_s=$(field seconds <<<"$ours"); our_cpu=$(field cpu_seconds <<<"$ours")
py_s=$(field seconds <<<"$theirs"); py_cpu=$(field cpu_seconds <<<"$theirs")
lib_s=$(field seconds <<<"$lib"); lib_cpu=$(field cpu_seconds <<<"$lib")
# Wall clock includes any other load on the machine; CPU time shows the
# writers' own work.
awk -v o="$our_s" -v oc="$our_cpu" -v p="$py_s" -v pc="$py_cpu" -v l="$lib_s" -v lc="$lib_cpu" \
    -v m="$(field peak_kb <<<"$ours")" -v s="$(field file_bytes <<<"$ours")" -v ps="$(stat -c %s "$work/python.xlsx")" \
    -v r="$rows" 'BEGIN {
  printf "cells:              %d rows x 20 columns\n", r
  printf "ours:               %.3f s wall, %.3f s CPU\n", o, oc
  printf "python3-xlsxwriter: %.3f s wall, %.3f s CPU (constant_memory)\n", p, pc
  printf "speed-up:           %.1fx wall, %.1fx CPU (target >= 20x)\n", p / o, pc / oc
  if (l != "") printf "libxlsxwriter:      %.3f s wall, %.3f s CPU (constant_memory): %.1fx the CPU of python3-xlsxwriter\n", l, lc, pc / lc
  printf "output size:        %.1f MB (python3-xlsxwriter: %.1f MB)\n", s / 1048576, ps / 1048576
  printf "peak memory:        %.1f MB (target < 64 MB)\n", m / 1024
}'
