#!/usr/bin/env bash
# Runs every test of a Windows build (scripts/windows/build.sh) under Wine:
# scripts/windows/test.sh BUILD_DIR. Each test program runs once, all its
# tests in one go, since starting a program under Wine costs seconds. Tests
# that need a Linux tool (python3's readers, fork(), inotify) stand aside
# there, saying why; they run in the Linux build. The last line is
# "N passed, M failed".
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
wine=$here/scripts/windows/wine.sh
logs=$build/wine-tests
rm -rf "$logs" && mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen

# The test programs the build defines now, from CTest's own lists: a folder
# or program renamed since an earlier build leaves its old .exe behind.
current_tests() {
  sed -n 's/^subdirs("\(.*\)")$/\1/p' "$build/tests/CTestTestfile.cmake" | while read -r dir; do
    sed -n 's|^include("\(.*\)\[1\]_include\.cmake")$|\1.exe|p' "$build/tests/$dir/CTestTestfile.cmake"
  done | sort
}

passed=0 failed=0 skipped=0
while read -r exe; do
  name=$(basename "$exe" .exe)
  log=$logs/$name.log
  (cd "$(dirname "$exe")" && "$wine" "$exe" --gtest_color=no) 2>&1 | tr -d '\r' >"$log"
  status=${PIPESTATUS[0]}
  ok=$(grep -c '^\[       OK \] ' "$log")
  bad=$(grep -cE '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log")
  aside=$(grep -cE '^\[  SKIPPED \] .* \([0-9]+ ms\)$' "$log")
  # A program that ended without gtest's summary crashed part way.
  if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
  passed=$((passed + ok)) failed=$((failed + bad)) skipped=$((skipped + aside))
  echo "$name: $ok passed, $bad failed, $aside stood aside"
  [ "$bad" -gt 0 ] && grep -E '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log" | sed 's/^/    /'
  [ "$status" -ne 0 ] && [ "$(grep -cE '^\[  FAILED  \]' "$log")" -eq 0 ] && echo "    exited with status $status: see $log"
done < <(current_tests)

if [ "$skipped" -gt 0 ]; then
  echo "$skipped tests stood aside under Wine; their reasons:"
  grep -h -A1 ': Skipped$' "$logs"/*.log | grep -vE ': Skipped$|^--$' | sed 's/: \/usr\/bin.*//' | sort | uniq -c | sed 's/^/    /'
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
