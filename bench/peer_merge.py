#!/usr/bin/python3
"""The same merges done the way one would script them with the classic Python stack, as the benchmarks' peer.

    peer_merge.py {stack,sheets,csv,xml} FOLDER OUT.xls [N]

stack: the first sheet of every .xls/.xlsx in FOLDER (python3-xlrd) stacked on one sheet, N header rows dropped
from every file after the first that gave rows (a negative N keeps only the last -N rows). sheets: each first sheet
on a sheet of its own, named "0", "1", ... csv: every .csv read as GBK, stacked as above. xml: XML Spreadsheet
bills under .xls/.xlsx names, parsed with lxml's HTML parser; the String cells of each Row, without the document's
last row, and without its two title rows (first document) or N header rows (later ones). The result is written
with python3-xlwt to OUT.xls; a "合并表.xls" in FOLDER, our own output, is not an input. N defaults to 1.
Run with /usr/bin/python3, whose Debian modules these are. Only a timing peer: it checks nothing.
"""
import csv
import os
import re
import sys

import xlrd
import xlwt
from lxml import etree

OUR_OUTPUT = "合并表.xls"
STRING_CELL = re.compile(r'<data ss:type="String">([\s\W\w\S]*?)</data>')


def inputs(folder, extensions):
    names = sorted(n for n in os.listdir(folder) if n != OUR_OUTPUT and os.path.splitext(n)[1] in extensions)
    return [os.path.join(folder, n) for n in names]


def drop_headers(rows, n):
    if n >= 0:
        return rows[n:]
    return rows[max(len(rows) + n, 0):]


def write_rows(sheet, start, rows):
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(start + r, c, value)


def stack(sheet, tables, n, first_drop=None):
    """Writes each table under the last, dropping headers from those after the first that gave rows."""
    count = 0
    for rows in tables:
        if count > 0:
            rows = drop_headers(rows, n)
        elif first_drop is not None:
            rows = rows[first_drop:]
        write_rows(sheet, count, rows)
        count += len(rows)


def first_sheet_rows(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return [sheet.row_values(r) for r in range(sheet.nrows)]


def csv_rows(path):
    with open(path, encoding="gbk", newline="") as f:
        return list(csv.reader(f))


def bill_rows(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="ignore")
    root = etree.fromstring(text.encode("utf-8"), etree.HTMLParser(encoding="utf-8"))
    rows = list(root.iter("row"))
    if not rows:
        raise ValueError(f"{path}: no row")
    return [STRING_CELL.findall(etree.tostring(row, encoding="unicode", method="html")) for row in rows[:-1]]


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("stack", "sheets", "csv", "xml"):
        sys.exit(__doc__)
    mode, folder, out = sys.argv[1:4]
    n = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    book = xlwt.Workbook(encoding="utf-8")
    if mode == "sheets":
        for k, path in enumerate(inputs(folder, (".xls", ".xlsx"))):
            write_rows(book.add_sheet(str(k), cell_overwrite_ok=True), 0, first_sheet_rows(path))
    else:
        sheet = book.add_sheet("合并表", cell_overwrite_ok=True)
        if mode == "stack":
            stack(sheet, (first_sheet_rows(p) for p in inputs(folder, (".xls", ".xlsx"))), n)
        elif mode == "csv":
            stack(sheet, (csv_rows(p) for p in inputs(folder, (".csv",))), n)
        else:
            stack(sheet, (bill_rows(p) for p in inputs(folder, (".xls", ".xlsx"))), n, first_drop=2)
    book.save(out)


if __name__ == "__main__":
    main()
