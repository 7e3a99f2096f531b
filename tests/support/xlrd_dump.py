#!/usr/bin/python3
"""Prints every sheet of an .xls as python3-xlrd sees it, one line per value cell:
  S <TAB> sheet name
  C <TAB> row <TAB> col <TAB> kind <TAB> value [<TAB> number format]
  W <TAB> col <TAB> width in 1/256 of a digit (columns with a width of their own)
kind: s text, n number, b boolean, e error code, d date (value is the 1900-system serial);
numbers and dates carry their number format.
Text escapes: \\\\ \\t \\n \\r. Exit 3 with the message on stderr when xlrd cannot open the file."""
import sys

import xlrd


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(path):
    try:
        bk = xlrd.open_workbook(path, formatting_info=True)
    except Exception as e:  # the caller shows the reason
        sys.stderr.write("xlrd: %s\n" % e)
        return 3
    out = []
    for sh in bk.sheets():
        out.append("S\t" + esc(sh.name))
        for c, info in sorted(sh.colinfo_map.items()):
            out.append("W\t%d\t%d" % (c, info.width))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                t, v = cell.ctype, cell.value
                if t == xlrd.XL_CELL_TEXT:
                    out.append("C\t%d\t%d\ts\t%s" % (r, c, esc(v)))
                elif t == xlrd.XL_CELL_NUMBER:
                    fmt = bk.format_map[bk.xf_list[cell.xf_index].format_key].format_str
                    out.append("C\t%d\t%d\tn\t%r\t%s" % (r, c, float(v), esc(fmt)))
                elif t == xlrd.XL_CELL_BOOLEAN:
                    out.append("C\t%d\t%d\tb\t%d" % (r, c, int(v)))
                elif t == xlrd.XL_CELL_ERROR:
                    out.append("C\t%d\t%d\te\t%d" % (r, c, int(v)))
                elif t == xlrd.XL_CELL_DATE:
                    xf = bk.xf_list[cell.xf_index]
                    fmt = bk.format_map[xf.format_key].format_str
                    serial = float(v) if bk.datemode == 0 else float(v) + 1462
                    out.append("C\t%d\t%d\td\t%r\t%s" % (r, c, serial, esc(fmt)))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
