#!/usr/bin/env bash
# Runs one merge of each kind through the console front end under valgrind's
# memcheck: invalid reads and writes, uses of uninitialised memory and leaks
# all count as errors. Builds the console into build-valgrind first. Exits
# non-zero when memcheck reports anything or a merge ends other than expected.
# Usage: scripts/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-valgrind
memcheck_failed=99

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target tamsorel-console >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One small folder per kind, from the fuzz seeds and a few CSV files.
mkdir -p "$work/csv" "$work/workbooks" "$work/xml" "$work/bad csv"
printf '姓名,金额\r\n张三,12\r\n"李,四","多\r\n行"\r\n' | iconv -f UTF-8 -t GBK >"$work/csv/一月.csv"
printf '姓名,金额\r\n王五,7\r\n\r\n赵六,8\r\n' | iconv -f UTF-8 -t GBK >"$work/csv/二月.csv"
printf '\xef\xbb\xbf名称,数量\n苹果,3\n' >"$work/csv/utf8.csv"
cp fuzz/seeds/xls/small.xls fuzz/seeds/xlsx/small.xlsx fuzz/seeds/xlsx/sparse.xlsx "$work/workbooks/"
cp fuzz/seeds/ssml/bill.xls "$work/xml/一月账单.xls"
cp fuzz/seeds/ssml/bill.xls "$work/xml/二月账单.xlsx"
cp "$work/csv/一月.csv" "$work/bad csv/"
printf 'a,\xff\xff\n' >"$work/bad csv/坏.csv"

failed=0
# run LABEL EXPECTED_STATUS FOLDER ARGS...
run() {
  local label=$1 expected=$2 folder=$3
  shift 3
  local status=0
  valgrind --tool=memcheck --error-exitcode=$memcheck_failed --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    --track-origins=yes --quiet --log-file="$build/valgrind-$label.log" \
    "$build/tamsorel-console" "$folder" "$@" >"$build/valgrind-$label.out" 2>&1 || status=$?
  if [ "$status" -eq "$expected" ]; then
    printf '%-10s clean (exit %d)\n' "$label" "$status"
  else
    failed=1
    if [ "$status" -eq $memcheck_failed ]; then
      printf '%-10s MEMCHECK ERRORS, see %s\n' "$label" "$build/valgrind-$label.log"
    else
      printf '%-10s exit %d, expected %d: %s\n' "$label" "$status" "$expected" "$(cat "$build/valgrind-$label.out")"
    fi
  fi
}

run csv 0 "$work/csv" --csv --header-rows 1
run xls 0 "$work/workbooks" --xls --header-rows 1
run sheets 0 "$work/workbooks" --sheets
run xml 0 "$work/xml" --xml --header-rows 1
run failing 1 "$work/bad csv" --csv
exit $failed
