#!/usr/bin/python3
"""The first sheet of a merge's output, and whether two such agree:
  same_cells.py dump BOOK.xls|BOOK.xlsx   one line per value cell: row, column, kind, value
  same_cells.py compare A B               exit 0 when the dumps agree, else print the first difference
Numbers agree within 1e-12 relative (a saved document writes them in decimal); dates
are numbers of the 1900 system either way."""
import math
import sys


def dump(path):
    if path.endswith(".xls"):
        import xlrd
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    print("%d\t%d\ts\t%r" % (r, c, cell.value))
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    print("%d\t%d\tn\t%r" % (r, c, float(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    print("%d\t%d\tb\t%d" % (r, c, cell.value))
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    print("%d\t%d\te\t%s" % (r, c, xlrd.error_text_from_code.get(cell.value, cell.value)))
    else:
        import datetime
        import openpyxl
        sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
        for r, row in enumerate(sheet.iter_rows(values_only=True)):
            for c, v in enumerate(row):
                if v is None:
                    continue
                if isinstance(v, bool):
                    print("%d\t%d\tb\t%d" % (r, c, v))
                elif isinstance(v, (int, float)):
                    print("%d\t%d\tn\t%r" % (r, c, float(v)))
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                    print("%d\t%d\tn\t%r" % (r, c, openpyxl.utils.datetime.to_excel(v)))
                elif isinstance(v, str) and v.startswith("#") and v.upper() == v:
                    print("%d\t%d\te\t%s" % (r, c, v))
                else:
                    print("%d\t%d\ts\t%r" % (r, c, v))


def cells(path):
    text = open(path, encoding="utf-8").read()
    if text.startswith("FAILED"):
        return text.strip()
    out = {}
    for line in text.splitlines():
        r, c, kind, value = line.split("\t", 3)
        out[(int(r), int(c))] = (kind, value)
    return out


def agree(a, b):
    if a[0] != b[0]:
        return False
    if a[0] == "n":
        x, y = float(a[1]), float(b[1])
        return x == y or math.isclose(x, y, rel_tol=1e-12, abs_tol=1e-300)
    return a[1] == b[1]


def compare(pa, pb):
    a, b = cells(pa), cells(pb)
    if isinstance(a, str) or isinstance(b, str):
        if a == b:
            return 0
        print("original: %s | saved: %s" % (a if isinstance(a, str) else "%d cells" % len(a),
                                            b if isinstance(b, str) else "%d cells" % len(b)))
        return 1
    keys = sorted(set(a) | set(b))
    differ = [k for k in keys if k not in a or k not in b or not agree(a[k], b[k])]
    if not differ:
        return 0
    key = differ[0]
    print("%d of %d cells differ; first at row %d column %d: original %s, saved %s" % (
        len(differ), len(keys), key[0] + 1, key[1] + 1, a.get(key), b.get(key)))
    return 1


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        sys.exit(compare(sys.argv[2], sys.argv[3]))
