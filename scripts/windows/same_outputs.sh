#!/usr/bin/env bash
# Checks that the Windows console, run under Wine, merges exactly as the Linux
# one does: every merge kind, with and without options, on generated folders
# and on the real-world workbooks of tests/corpus. For each merge the result
# file must be the same byte for byte, and the exit status and messages the
# same (line ends aside); no other file may be left in the folder.
#   scripts/windows/same_outputs.sh LINUX_CONSOLE WINDOWS_CONSOLE_EXE
# Prints one line per merge, the time each side took in all, and last
# "N same, M different".
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/scripts/windows/wine.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsorel-same-XXXXXX")
trap 'rm -rf "$work"' EXIT

gen() { /usr/bin/python3 "$here/bench/gen_fixtures.py" "$@" >/dev/null; }
mkdir -p "$work/in"
gen csv "$work/in/csv" --files 12 --rows 150
gen xls "$work/in/xls" --files 8 --rows 150 --formats
gen xlsx "$work/in/xlsx" --files 8 --rows 150 --formats
gen ssml "$work/in/ssml" --files 6 --rows 80
for corpus in calamine xlrd; do
  mkdir -p "$work/in/$corpus"
  cp "$here/tests/corpus/$corpus"/*.xls* "$work/in/$corpus/"
done
# Workbooks of every kind in one folder, some of whose headers differ.
mkdir -p "$work/in/mixed"
cp "$work/in/xls"/00[1-3]* "$work/in/xlsx"/00[4-6]* "$work/in/mixed/"
for f in "$work/in/ssml"/00[1-2]*; do cp "$f" "$work/in/mixed/账单$(basename "$f")"; done
cp "$here/tests/corpus/calamine/date.xlsx" "$here/tests/corpus/calamine/header-row.xlsx" "$work/in/mixed/"
# Months and branches in sub-folders, with the same files twice over.
mkdir -p "$work/in/tree/2026年/01月" "$work/in/tree/2026年/10月/北京"
cp "$work/in/csv"/00[1-3]* "$work/in/tree/2026年/01月/"
cp "$work/in/csv"/00[3-5]* "$work/in/tree/2026年/10月/北京/"
cp "$work/in/xlsx"/00[1-2]* "$work/in/xls"/00[1-2]* "$work/in/tree/2026年/10月/"

cases=(
  "csv|--csv --header-rows 1"
  "csv|--csv --header-rows 1 --source-column --align-headers --numbers"
  "csv|--csv --header-rows -2 --xlsx"
  "xls|--xls --header-rows 1"
  "xls|--xls --header-rows 1 --keep-formats --source-column --align-headers"
  "xls|--sheets --sheet-names --keep-formats"
  "xlsx|--xls --header-rows 1 --keep-formats --xlsx"
  "xlsx|--sheets"
  "ssml|--xml --header-rows 3"
  "ssml|--xml --header-rows 3 --source-column --align-headers --xlsx"
  "mixed|--xls --header-rows 1 --align-headers --numbers --keep-formats"
  "mixed|--sheets --sheet-names --xlsx"
  "calamine|--xls --header-rows 0"
  "calamine|--sheets --sheet-names"
  "xlrd|--xls --header-rows 1 --keep-formats"
  "xlrd|--sheets --xlsx"
  "tree|--csv --recursive --source-column --dedupe --report"
  "tree|--xls --recursive --all-sheets --drop-totals --dedupe --report --xlsx"
  "mixed|--xls --all-sheets --drop-totals --dedupe --report"
  "calamine|--sheets --all-sheets --sheet-names --report"
  "xlrd|--xls --sheet Sheet1 --skip-missing-sheet --report"
)

# What a run leaves: its status, its messages with the folder's own path and
# the line ends taken out, and the folder's files with their checksums.
outcome() {
  local dir=$1 status=$2 out=$3 err=$4
  echo "status $status"
  sed -e 's/\r$//' -e "s|$dir|FOLDER|g" "$out" "$err"
  (cd "$dir" && find . -type f -newer "$work/stamp" -printf '%P\n' | sort | while read -r f; do
    echo "$(sha256sum < "$f" | cut -c1-64) $f"; done)
}

same=0 different=0 linux_ms=0 windows_ms=0 n=0
ms() { date +%s%3N; }
for c in "${cases[@]}"; do
  folder=${c%%|*}
  read -r -a args <<< "${c#*|}"
  n=$((n + 1))
  a=$work/linux/$n b=$work/windows/$n
  mkdir -p "$work/linux" "$work/windows"
  cp -r "$work/in/$folder" "$a"
  cp -r "$work/in/$folder" "$b"
  touch -d '1 minute ago' "$work/stamp"
  find "$a" "$b" -type f -exec touch -d '2 minutes ago' {} +

  t=$(ms); s1=0
  "$linux" "$a" "${args[@]}" >"$work/o1" 2>"$work/e1" </dev/null || s1=$?
  linux_ms=$((linux_ms + $(ms) - t))
  t=$(ms); s2=0
  (cd "$work" && "$wine" "$windows" "$b" "${args[@]}" >"$work/o2" 2>"$work/e2" </dev/null) || s2=$?
  windows_ms=$((windows_ms + $(ms) - t))

  if diff <(outcome "$a" "$s1" "$work/o1" "$work/e1") <(outcome "$b" "$s2" "$work/o2" "$work/e2") >"$work/diff"; then
    same=$((same + 1))
    echo "same: $folder ${args[*]} (status $s1)"
  else
    different=$((different + 1))
    echo "DIFFERENT: $folder ${args[*]}"
    sed 's/^/    /' "$work/diff" | head -20
  fi
done
echo "time in all: Linux $((linux_ms)) ms, Windows under Wine $((windows_ms)) ms"
echo "$same same, $different different"
[ "$different" -eq 0 ]
