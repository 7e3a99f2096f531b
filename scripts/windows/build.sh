#!/usr/bin/env bash
# Configures and builds the console, the tests and, when Qt for Windows is in
# the cache, the window, for 64-bit Windows: scripts/windows/build.sh CACHE BUILD_DIR.
# CACHE is the folder scripts/windows/deps.sh filled.
set -euo pipefail
cache=$(realpath "$1")
build=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
export TAMSOREL_WIN_SYSROOT=$cache/sysroot

args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/packaging/windows/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/scripts/windows/wine.sh")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ -f "$cache/stamps/qt" ]; then
  # Qt's own toolchain file adds its prefix to where packages are looked for,
  # then loads ours for the compilers and the sysroot.
  args=("${args[@]/#-DCMAKE_TOOLCHAIN_FILE=*/-DQT_CHAINLOAD_TOOLCHAIN_FILE=$here/packaging/windows/toolchain.cmake}")
  args+=(-DCMAKE_TOOLCHAIN_FILE="$cache/qt/lib/cmake/Qt6/qt.toolchain.cmake" -DBUILD_APP=ON -DQT_HOST_PATH=/usr)
else
  echo "Qt for Windows is not in $cache yet: the window is not built" >&2
  args+=(-DBUILD_APP=OFF)
fi
cmake -S "$here" -B "$build" "${args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
