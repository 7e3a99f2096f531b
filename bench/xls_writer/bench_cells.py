#!/usr/bin/python3
"""Writes the benchmark sheet with python3-xlwt and prints the seconds taken
(wall clock and CPU).
The cells are those of xls_writer_bench.cpp."""
import sys
import time

import xlwt

COLS = 20


def cell_at(row, col):
    if col < COLS // 2:
        return row * 0.37 + col
    k = row * (COLS // 2) + (col - COLS // 2)
    if k % 10 < 3:
        return "重复文本-%d" % (k % 997)
    return "客户%d-abc" % k


def main(out, rows):
    start, cpu_start = time.monotonic(), time.process_time()
    wb = xlwt.Workbook(encoding="utf-8")
    sheet = wb.add_sheet("合并表", cell_overwrite_ok=True)
    for r in range(rows):
        row = sheet.row(r)
        for c in range(COLS):
            row.write(c, cell_at(r, c))
        if r % 1000 == 999:
            sheet.flush_row_data()
    wb.save(out)
    print("seconds %.3f" % (time.monotonic() - start))
    print("cpu_seconds %.3f" % (time.process_time() - cpu_start))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 65536)
