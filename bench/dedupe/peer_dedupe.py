#!/usr/bin/python3
"""The classic way to drop repeated records of a folder of CSV exports: every record as a tuple in a set.
Reads only (writes no workbook), as the measure of what holding the rows themselves costs.

    peer_dedupe.py FOLDER
"""
import csv
import os
import sys

seen = set()
kept = 0
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith(".csv"):
        continue
    with open(os.path.join(sys.argv[1], name), encoding="utf-8", newline="") as f:
        rows = csv.reader(f)
        next(rows, None)
        for row in rows:
            key = tuple(row)
            if key not in seen:
                seen.add(key)
                kept += 1
print(kept)
