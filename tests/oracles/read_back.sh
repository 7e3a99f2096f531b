#!/usr/bin/env bash
# Reads back .xls files that the console writes with independent readers and
# says whether each sees the same cells: python3-xlrd, Apache POI (HSSF, from
# libapache-poi-java, with a JDK) and LibreOffice headless (its conversion to
# .xlsx, read by python3-openpyxl); python3-olefile checks the container.
# Run by hand: LibreOffice is too heavy for the test suite.
# Usage: tests/oracles/read_back.sh [BUILD_DIR]   (default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
console=$build/tamsorel-console
py=/usr/bin/python3
work=$(mktemp -d "${TMPDIR:-/tmp}/tamsorel-oracles.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -x "$console" ] || { echo "no $console: build it first" >&2; exit 2; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is not installed" >&2; exit 2; }
command -v javac >/dev/null || { echo "no JDK (javac)" >&2; exit 2; }

poi_cp=$work/classes
for jar in poi commons-collections4 commons-math3 commons-codec; do poi_cp=$poi_cp:/usr/share/java/$jar.jar; done
mkdir -p "$work/classes"
javac -nowarn -cp "$poi_cp" -d "$work/classes" "$here/PoiCells.java"

# The outputs: a small CSV merge, a stacked merge of 60,000 rows (past 7 MB,
# so that the allocation table needs its own index chain) and the same files
# merged onto a sheet each.
"$py" "$root/bench/gen_fixtures.py" csv "$work/csv" --files 3 --rows 20 >/dev/null
"$py" "$root/bench/gen_fixtures.py" xls "$work/xls" >/dev/null
mkdir -p "$work/out"
"$console" "$work/csv" --csv --header-rows 1 >/dev/null && mv "$work/csv/合并表.xls" "$work/out/csv.xls"
"$console" "$work/xls" --xls --header-rows 1 >/dev/null && mv "$work/xls/合并表.xls" "$work/out/stacked.xls"
"$console" "$work/xls" --sheets >/dev/null && mv "$work/xls/合并表.xls" "$work/out/sheets.xls"

failed=0
for book in "$work"/out/*.xls; do
  name=$(basename "$book")
  "$py" "$root/tests/cfb/olefile_streams.py" "$book" >"$work/$name.ole" || { echo "$name: olefile refuses it"; failed=1; }
  "$py" "$here/cells.py" xlrd "$book" >"$work/$name.xlrd"
  java -cp "$poi_cp" PoiCells "$book" >"$work/$name.poi"
  soffice --headless --norestore -env:UserInstallation=file://$work/lo-profile \
    --convert-to xlsx --outdir "$work/lo" "$book" >/dev/null 2>&1
  "$py" "$here/cells.py" openpyxl "$work/lo/${name%.xls}.xlsx" >"$work/$name.lo"
  cells=$(grep -vc '^S' "$work/$name.xlrd" || true)
  for reader in poi lo; do
    if cmp -s "$work/$name.xlrd" "$work/$name.$reader"; then
      echo "$name ($(stat -c %s "$book") bytes, $cells cells): $reader reads what xlrd reads"
    else
      echo "$name: $reader differs from xlrd:"
      diff "$work/$name.xlrd" "$work/$name.$reader" | head -10
      failed=1
    fi
  done
done
exit $failed
