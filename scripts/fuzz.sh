#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and runs
# each for the given number of seconds, two at a time, seeded from the real
# workbooks the tests use (tests/corpus) and from fuzz/seeds. Prints
# executions per target and exits non-zero when any target found a crash,
# hang or memory blow-up; the input that caused it is kept in
# build-fuzz/findings/TARGET/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
root=$PWD
build=$root/build-fuzz
real_workbooks=$root/tests/corpus

scripts/setup.sh clang libclang-rt-14-dev

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_APP=OFF -DSANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null

# Every fuzz_NAME target the build defines; NAME picks its seeds and dictionary.
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. fuzz_\([a-z]*\).*/\1/p')
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets defined" >&2; exit 1; }
echo "Building fuzz targets: ${targets[*]} (log: $build/build.log)"
if ! cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}" >"$build/build.log" 2>&1; then
  tail -30 "$build/build.log" >&2
  exit 1
fi

corpus_patterns() {
  case $1 in
    xls | cfb) echo "*.xls" ;;
    xlsx) echo "*.xlsx *.xlsm" ;;
    *) echo "" ;;
  esac
}

# The working corpus grows between runs; the seeds are copied in afresh.
prepare_corpus() {
  local t=$1 dir=$build/corpus/$1
  rm -rf "$build/findings/$t"
  mkdir -p "$dir" "$build/findings/$t"
  cp -f fuzz/seeds/"$t"/* "$dir"/ 2>/dev/null || true
  # The XML Spreadsheet fixtures of the tests, some of which no real export resembles.
  if [ "$t" = ssml ]; then cp -f tests/ssml/fixtures/*.xml "$dir"/; fi
  local pattern
  for pattern in $(corpus_patterns "$t"); do
    find "$real_workbooks" -name "$pattern" -type f -exec cp -f {} "$dir"/ \;
  done
  chmod -R u+w "$dir"
}

run_target() {
  local t=$1 dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  ( cd "$build/findings/$t" &&
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$t" "$build/corpus/$t" "${dict[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
      >"$build/fuzz_$t.log" 2>&1 )
}

for t in "${targets[@]}"; do prepare_corpus "$t"; done

echo "Fuzzing ${targets[*]} for ${seconds} s each, two at a time..."
declare -A status
pending=("${targets[@]}")
while [ ${#pending[@]} -gt 0 ]; do
  batch=("${pending[@]:0:2}")
  pending=("${pending[@]:2}")
  pids=()
  for t in "${batch[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    if wait "${pids[$i]}"; then status[${batch[$i]}]=0; else status[${batch[$i]}]=$?; fi
  done
done

failed=0
printf '%-8s %14s %10s  %s\n' target executions corpus result
for t in "${targets[@]}"; do
  log=$build/fuzz_$t.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  units=$(ls "$build/corpus/$t" | wc -l)
  findings=$(ls "$build/findings/$t" | wc -l)
  if [ "${status[$t]}" -eq 0 ] && [ "$findings" -eq 0 ]; then
    result="ok"
  else
    result="FOUND: see $log and build-fuzz/findings/$t/"
    failed=1
  fi
  printf '%-8s %14s %10s  %s\n' "$t" "${execs:-?}" "$units" "$result"
done
exit $failed
