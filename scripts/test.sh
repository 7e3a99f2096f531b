#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a
# normal build, once built with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The Windows branches of the platform code must at least compile, also where
# the Windows build and its tests under Wine (scripts/windows.sh) are not run.
# Checked with MinGW on the files that need only standard and Win32 headers.
windows_files=(formats/path.cpp formats/file_io.cpp formats/system_reason.cpp formats/save/temp_files.cpp
  formats/save/atomic_save.cpp formats/xls_writer/big_buffer.cpp formats/xlsx_writer/spool.cpp
  formats/text/windows_iconv.cpp formats/text/gbk_table.cpp formats/text/text_decode.cpp
  formats/crypto/cores.cpp console/console_text.cpp console/main.cpp console/password_prompt.cpp)
if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  for f in "${windows_files[@]}"; do
    x86_64-w64-mingw32-g++ -std=c++20 -D_FILE_OFFSET_BITS=64 -fsyntax-only -Wall -Wextra -Werror -I. "$f"
  done
else
  echo "x86_64-w64-mingw32-g++ is missing: the Windows branches were not compiled" >&2
fi

scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")

scripts/build.sh build-asan -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
