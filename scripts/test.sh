#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a
# normal build, once built with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The Windows branches of the platform code must at least compile. Checked
# with MinGW on the files that need only standard and Win32 headers; the
# atomic save is POSIX only and has no Windows branch to check.
windows_files=(formats/path.cpp formats/file_io.cpp formats/writer/temp_files.cpp formats/writer/big_buffer.cpp
  console/password_prompt.cpp)
if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  for f in "${windows_files[@]}"; do x86_64-w64-mingw32-g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. "$f"; done
else
  echo "x86_64-w64-mingw32-g++ is missing: the Windows branches were not compiled" >&2
fi

scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")

scripts/build.sh build-asan -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
