#!/usr/bin/python3
"""Prints the expected-values dumps of the corpus (JSON, see the corpus README) for the C++ corpus tests to read.
Each dump starts with a line "F <TAB> path", then one value cell a line:
  C <TAB> row <TAB> col <TAB> kind <TAB> value
kind: s text (backslash, tab, CR and LF escaped), n number (repr), b boolean (0/1), e error text,
d date as a 1900-system serial.
Both oracles give a 1904 workbook's dates in that workbook's own system (xlrd says so by "datemode",
openpyxl by "date1904"); they are shifted here.
Prints "X <TAB> reason" when the dump records that its reader failed."""
import json
import sys


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def dump(path):
    print("F\t" + path)
    doc = json.load(open(path, encoding="utf-8"))
    if "error" in doc:
        print("X\t" + esc(doc["error"]))
        return
    shift = 1462.0 if doc.get("datemode") == 1 or doc.get("date1904") else 0.0
    out = []
    for r, row in enumerate(doc["rows"]):
        for c, cell in enumerate(row):
            if cell is None:
                continue
            (kind, v), = cell.items()
            if kind == "s":
                v = esc(v)
            elif kind == "n":
                v = repr(float(v))
            elif kind == "b":
                v = str(int(v))
            elif kind == "d":
                v = repr(float(v) + shift)
            out.append("C\t%d\t%d\t%s\t%s" % (r, c, kind, v))
    sys.stdout.write("".join(line + "\n" for line in out))


for arg in sys.argv[1:]:
    dump(arg)
