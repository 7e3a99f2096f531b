#!/usr/bin/python3
"""Prints every sheet of an .xlsx as python3-openpyxl sees it, in the lines of
xlrd_dump.py (S sheet, W column width in 1/256 of a digit, C cell).
With --values the workbook is opened read-only, which is quicker and gives no widths.
Exit 3 with the message on stderr when openpyxl cannot open the file."""
import datetime
import sys

import openpyxl
from openpyxl.utils.cell import column_index_from_string
from openpyxl.utils.datetime import to_excel

ERROR_CODES = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0F, "#REF!": 0x17, "#NAME?": 0x1D,
               "#NUM!": 0x24, "#N/A": 0x2A, "#GETTING_DATA": 0x2B}


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(path, values_only):
    try:
        bk = openpyxl.load_workbook(path, read_only=values_only)
    except Exception as e:  # the caller shows the reason
        sys.stderr.write("openpyxl: %s\n" % e)
        return 3
    out = []
    for sh in bk.worksheets:
        out.append("S\t" + esc(sh.title))
        if not values_only:
            for key, dim in sorted(sh.column_dimensions.items()):
                if dim.customWidth:
                    for c in range(dim.min or column_index_from_string(key), (dim.max or dim.min) + 1):
                        out.append("W\t%d\t%d" % (c - 1, round(dim.width * 256)))
        for r, row in enumerate(sh.iter_rows()):
            for cell in row:
                v = getattr(cell, "value", None)
                if v is None:
                    continue
                c = cell.column - 1
                r = cell.row - 1
                t = cell.data_type
                if t == "s":
                    out.append("C\t%d\t%d\ts\t%s" % (r, c, esc(v)))
                elif t == "b":
                    out.append("C\t%d\t%d\tb\t%d" % (r, c, int(v)))
                elif t == "e":
                    out.append("C\t%d\t%d\te\t%d" % (r, c, ERROR_CODES[v]))
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
                    out.append("C\t%d\t%d\td\t%r\t%s" % (r, c, float(to_excel(v)), esc(cell.number_format)))
                else:
                    out.append("C\t%d\t%d\tn\t%r\t%s" % (r, c, float(v), esc(cell.number_format)))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], "--values" in sys.argv[2:]))
