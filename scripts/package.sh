#!/usr/bin/env bash
# Builds a Release Debian package of both programs in build-deb/ and prints
# its path as the last line. Install it with: apt-get install ./PATH
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack reads the binaries' type with file(1) before it asks dpkg-shlibdeps.
scripts/setup.sh file dpkg-dev
dir=build-deb
# The manual page carries the date of the last commit, not of the build.
if date=$(git log -1 --format=%ct 2>/dev/null); then export SOURCE_DATE_EPOCH=$date; fi
# Packaging builds only what it ships, not the tests and benchmarks.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target tamsorel tamsorel-console man_page
rm -f "$dir"/tamsorel_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/tamsorel_*.deb)
echo "$(pwd)/$deb"
