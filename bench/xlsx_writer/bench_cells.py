#!/usr/bin/python3
"""Writes the benchmark sheet with python3-xlsxwriter in its constant-memory
mode and prints the seconds taken (wall clock and CPU).
The cells are those of xlsx_writer_bench.cpp."""
import sys
import time

import xlsxwriter

COLS = 20


def main(out, rows):
    start, cpu_start = time.monotonic(), time.process_time()
    wb = xlsxwriter.Workbook(out, {"constant_memory": True})
    sheet = wb.add_worksheet("合并表")
    half = COLS // 2
    for r in range(rows):
        for c in range(half):
            sheet.write_number(r, c, r * 0.37 + c)
        for c in range(half, COLS):
            k = r * half + (c - half)
            sheet.write_string(r, c, "重复文本-%d" % (k % 997) if k % 10 < 3 else "客户%d-abc" % k)
    wb.close()
    print("seconds %.3f" % (time.monotonic() - start))
    print("cpu_seconds %.3f" % (time.process_time() - cpu_start))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 200000)
