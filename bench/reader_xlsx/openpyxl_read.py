#!/usr/bin/python3
"""Reads the first sheet of every .xlsx in a folder with python3-openpyxl, in its fastest
(read-only, cached values) mode, and prints the best CPU time of N runs in milliseconds as the last field.
Usage: openpyxl_read.py FOLDER [RUNS]"""
import os
import sys
import time

import openpyxl

folder = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".xlsx"))
best = None
for _ in range(runs):
    t0 = time.process_time()
    cells = 0
    for path in files:
        wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
        for row in wb.worksheets[0].iter_rows(values_only=True):
            cells += len(row)
        wb.close()
    ms = (time.process_time() - t0) * 1000
    best = ms if best is None else min(best, ms)
print("openpyxl: reading the first sheets, best of %d (CPU ms): %.1f" % (runs, best))
