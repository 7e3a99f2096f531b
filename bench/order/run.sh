#!/usr/bin/env bash
# Times sorting 1,000 file names into merge order (see bench_natural_order.cpp).
# Usage: bench/order/run.sh [BUILD_DIR]   (configured here as a Release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target bench_natural_order >/dev/null
"$build/bench/order/bench_natural_order"
