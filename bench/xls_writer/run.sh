#!/usr/bin/env bash
# Builds the writer benchmark (Release), writes 65,536 rows x 20 columns with
# our writer and with python3-xlwt in the same run, and compares them.
# Usage: bench/xls_writer/run.sh [BUILD_DIR] [ROWS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
rows=${2:-65536}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target xls_writer_bench >/dev/null

# Both writers write to memory-backed storage where there is one, so that the
# comparison is of the writers and not of the disk; our save to disk, with its
# flush before the rename, is timed on its own below.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
disk=$(mktemp -d -p "$build")
trap 'rm -rf "$work" "$disk"' EXIT

field() { awk -v k="$1" '$1 == k { print $2 }'; }
ours=$("$build/bench/xls_writer/xls_writer_bench" "$work/ours.xls" "$rows")
theirs=$(/usr/bin/python3 "$root/bench/xls_writer/bench_cells.py" "$work/xlwt.xls" "$rows")

our_s=$(field seconds <<<"$ours")
peak_kb=$(field peak_kb <<<"$ours")
size=$(field file_bytes <<<"$ours")
xlwt_s=$(field seconds <<<"$theirs")
our_cpu=$(field cpu_seconds <<<"$ours")
xlwt_cpu=$(field cpu_seconds <<<"$theirs")

on_disk=$("$build/bench/xls_writer/xls_writer_bench" "$disk/ours.xls" "$rows" | field seconds)

# Both files must hold the same cells, or the timing compares nothing.
/usr/bin/python3 - "$work/ours.xls" "$work/xlwt.xls" <<'PY'
import sys, xlrd
a, b = (xlrd.open_workbook(p).sheet_by_index(0) for p in sys.argv[1:3])
same = a.nrows == b.nrows and all(a.row_values(r) == b.row_values(r) for r in range(a.nrows))
if not same:
    sys.exit("the two files differ")
PY

# Wall clock includes any other load on the machine; CPU time shows the
# writers' own work.
awk -v d="$on_disk" -v o="$our_s" -v x="$xlwt_s" -v oc="$our_cpu" -v xc="$xlwt_cpu" -v m="$peak_kb" -v s="$size" -v r="$rows" 'BEGIN {
  printf "cells:           %d rows x 20 columns\n", r
  printf "ours:            %.3f s wall, %.3f s CPU\n", o, oc
  printf "python3-xlwt:    %.3f s wall, %.3f s CPU\n", x, xc
  printf "speed-up:        %.1fx wall, %.1fx CPU (target >= 30x)\n", x / o, xc / oc
  printf "ours, to disk:   %.3f s wall (flushed to disk before the rename)\n", d
  printf "output size:     %.1f MB\n", s / 1048576
  printf "peak memory:     %.1f MB = %.2fx the output (target < 3x)\n", m / 1024, m * 1024 / s
}'
