#!/usr/bin/env bash
# Times merging folders of encrypted workbooks opened with a given password:
# 100 files with Excel's own password hash (100,000 rounds of SHA-512) and 4
# with the most the format allows (10,000,000). Ours with every core, ours on
# one core (the tries one after the other), and python3-msoffcrypto-tool only
# decrypting the same files, in the same run; per file, in milliseconds.
# BEFORE=path/to/tamsorel-console adds another build of ours to the table.
# Usage: bench/encrypted/run.sh [BUILD_DIR]   (configured as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
work=${TMPDIR:-/tmp}/tamsorel-bench-encrypted
py=/usr/bin/python3
password=salary2024

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console make_encrypted_books >/dev/null
console=$build/tamsorel-console

make_folder() {
  local name=$1 count=$2 spin=$3
  if [ ! -f "$work/$name/.done" ]; then
    rm -rf "$work/$name" && mkdir -p "$work/$name"
    "$build/bench/encrypted/make_encrypted_books" "$work/$name" "$count" "$password" "$spin"
    touch "$work/$name/.done"
  fi
}
make_folder excel 100 100000
make_folder most 4 10000000

source "$root/bench/timing.sh"

one_core=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')
printf '%-6s %-18s %10s %10s\n' folder who wall_ms/file cpu_ms/file
row() {
  local folder=$1 who=$2 files line
  shift 2
  files=$(find "$work/$folder" -name '*.xlsx' ! -name '合并表*' | wc -l)
  line=$("$@")
  echo "$folder $who $line $files" | awk '{ printf "%-6s %-18s %10.0f %10.0f\n", $1, $2, $3 * 1000 / $6, $4 * 1000 / $6 }'
}
for folder in excel most; do
  merge=("$work/$folder" --xls --password "$password")
  row "$folder" ours best_of_three "$console" "${merge[@]}"
  row "$folder" ours-one-core best_of_three taskset -c "$one_core" "$console" "${merge[@]}"
  if [ -n "${BEFORE:-}" ]; then row "$folder" before best_of_three "$BEFORE" "${merge[@]}"; fi
  row "$folder" msoffcrypto measure "$py" "$root/bench/encrypted/peer_decrypt.py" "$work/$folder" "$password"
done
echo "ours: the whole --xls merge, best of 3 by wall time; msoffcrypto: decryption only, 1 run."
echo "cpu = user + system time."
