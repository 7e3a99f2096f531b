#!/usr/bin/python3
"""Prints every value cell of a workbook in the form PoiCells.java prints:
  cells.py xlrd BOOK.xls        as python3-xlrd reads it
  cells.py openpyxl BOOK.xlsx   as python3-openpyxl reads it (LibreOffice's conversion of the .xls)
Numbers and dates are the hex of their IEEE bits (dates as the serials the file stores)."""
import struct
import sys


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", float(x)))[0]


def with_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sh in book.sheets():
        print("S\t" + esc(sh.name))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    print("%d\t%d\ts\t%s" % (r, c, esc(cell.value)))
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    print("%d\t%d\tn\t%s" % (r, c, bits(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    print("%d\t%d\tb\t%d" % (r, c, cell.value))
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    print("%d\t%d\te\t%s" % (r, c, xlrd.error_text_from_code[cell.value]))


def with_openpyxl(path):
    import openpyxl
    import openpyxl.worksheet._reader as sheet_reader
    # Dates stay the serials the file stores: a round trip through datetime would round them.
    sheet_reader.from_excel = lambda value, *args, **kwargs: value
    book = openpyxl.load_workbook(path, read_only=True)
    for sh in book.worksheets:
        print("S\t" + esc(sh.title))
        for r, row in enumerate(sh.iter_rows()):
            for c, cell in enumerate(row):
                v = cell.value
                if v is None or (isinstance(v, str) and v == "" and cell.data_type != "s"):
                    continue
                if cell.data_type == "e":
                    print("%d\t%d\te\t%s" % (r, c, v))
                elif isinstance(v, bool):
                    print("%d\t%d\tb\t%d" % (r, c, v))
                elif isinstance(v, (int, float)):
                    print("%d\t%d\tn\t%s" % (r, c, bits(v)))
                else:
                    print("%d\t%d\ts\t%s" % (r, c, esc(str(v))))


if __name__ == "__main__":
    {"xlrd": with_xlrd, "openpyxl": with_openpyxl}[sys.argv[1]](sys.argv[2])
