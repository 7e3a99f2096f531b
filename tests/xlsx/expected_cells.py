#!/usr/bin/python3
"""Prints a corpus dump (JSON, see the corpus README) one value cell a line, for the C++ test to read:
  C <TAB> row <TAB> col <TAB> kind <TAB> value
kind: s text (backslash, tab, CR and LF escaped), n number, b boolean (0/1), e error text, d 1900-system serial
(openpyxl gives a 1904 workbook's dates in its own system; they are shifted here).
Prints "X <TAB> reason" when the dump records that its reader failed."""
import json
import sys


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


doc = json.load(open(sys.argv[1], encoding="utf-8"))
if "error" in doc:
    print("X\t" + esc(doc["error"]))
    sys.exit(0)
# openpyxl writes a 1904 workbook's dates in that workbook's own system
shift = 1462.0 if doc.get("date1904") else 0.0
for r, row in enumerate(doc["rows"]):
    for c, cell in enumerate(row):
        if cell is None:
            continue
        (kind, v), = cell.items()
        if kind == "s":
            v = esc(v)
        elif kind == "n":
            v = repr(float(v))
        elif kind == "d":
            v = repr(float(v) + shift)
        elif kind == "b":
            v = str(int(v))
        print("C\t%d\t%d\t%s\t%s" % (r, c, kind, v))
