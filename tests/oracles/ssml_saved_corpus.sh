#!/usr/bin/env bash
# Saves every workbook of tests/corpus as XML Spreadsheet 2003 with
# LibreOffice, merges each original and each saved document alone with
# --sheets, and says for how many the two first sheets agree cell for cell
# (tests/oracles/same_cells.py), listing the rest with their first
# difference. Run by hand: LibreOffice is too heavy for the test suite.
#
# LibreOffice's "MS Excel 2003 XML" filter is its stylesheet
# share/xslt/export/spreadsheetml/ooo2spreadsheetml.xsl run over the flat
# OpenDocument form. Run inside soffice it stops at libxslt's default depth
# of 3,000 on nearly every sheet (it recurses once per repeated column, and a
# sheet has 1,024 or 16,384), so the same stylesheet is run here with
# xsltproc and its limits raised.
# Usage: tests/oracles/ssml_saved_corpus.sh [BUILD_DIR] [KEEP_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
console=$build/tamsorel-console
py=/usr/bin/python3
sheet_xsl=/usr/lib/libreoffice/share/xslt/export/spreadsheetml/ooo2spreadsheetml.xsl
if [ -n "${2:-}" ]; then work=$2; mkdir -p "$work"; else
  work=$(mktemp -d "${TMPDIR:-/tmp}/tamsorel-ssml-corpus.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

[ -x "$console" ] || { echo "no $console: build it first" >&2; exit 2; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is not installed" >&2; exit 2; }
command -v xsltproc >/dev/null || { echo "xsltproc is not installed" >&2; exit 2; }
[ -f "$sheet_xsl" ] || { echo "no $sheet_xsl (libreoffice-calc)" >&2; exit 2; }

# The first sheet of the one workbook in folder $1, as --sheets writes it,
# dumped to $2 (.xls output, or .xlsx past the .xls limits); "FAILED: why" when the merge fails.
first_sheet() {
  local dir=$1 out=$2 message
  if message=$("$console" "$dir" --sheets --password x 2>&1 </dev/null); then
    "$py" "$here/same_cells.py" dump "$dir/合并表.xls" >"$out"
  elif message=$("$console" "$dir" --sheets --xlsx --password x 2>&1 </dev/null); then
    "$py" "$here/same_cells.py" dump "$dir/合并表.xlsx" >"$out"
  else
    echo "FAILED: $message" | tr '\n' ' ' >"$out"
  fi
}

mkdir -p "$work/fods" "$work/pairs"
mapfile -t books < <(cd "$root/tests/corpus" && find . -type f \( -name '*.xls' -o -name '*.xlsx' -o -name '*.xlsm' \) | sort)
total=0 same=0 unsaved=0
: >"$work/report.txt"
for book in "${books[@]}"; do
  book=${book#./}
  id=$(echo "$book" | tr '/' '_')
  pair=$work/pairs/$id
  mkdir -p "$pair/original" "$pair/saved" "$pair/fods"
  total=$((total + 1))
  stem=$(basename "${book%.*}")
  # The merges take .xls and .xlsx names; an .xlsm is an .xlsx inside.
  case $book in
    *.xlsm) cp "$root/tests/corpus/$book" "$pair/original/$stem.xlsx" ;;
    *) cp "$root/tests/corpus/$book" "$pair/original/" ;;
  esac
  if [ ! -s "$pair/saved/$stem.xls" ]; then
    timeout 120 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to fods \
      --outdir "$pair/fods" "$root/tests/corpus/$book" >/dev/null 2>&1 || true
    if [ -s "$pair/fods/$stem.fods" ]; then
      ( ulimit -s unlimited
        timeout 300 xsltproc --maxdepth 100000 --maxvars 10000000 "$sheet_xsl" "$pair/fods/$stem.fods" \
          >"$pair/saved/$stem.xls" 2>/dev/null ) || rm -f "$pair/saved/$stem.xls"
    fi
  fi
  if [ ! -s "$pair/saved/$stem.xls" ]; then
    unsaved=$((unsaved + 1))
    echo "$book: LibreOffice could not save it" >>"$work/report.txt"
    continue
  fi
  first_sheet "$pair/original" "$pair/original.cells"
  first_sheet "$pair/saved" "$pair/saved.cells"
  if verdict=$("$py" "$here/same_cells.py" compare "$pair/original.cells" "$pair/saved.cells"); then
    same=$((same + 1))
  else
    echo "$book: $verdict" >>"$work/report.txt"
  fi
done
cat "$work/report.txt"
echo "$total workbooks; LibreOffice saved $((total - unsaved)); of those, $same read alike cell for cell both ways"
