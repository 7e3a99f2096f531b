#!/usr/bin/python3
"""The peer: python3-xlrd reading the first sheet of every .xls in a folder, every
value touched; prints the best of ROUNDS rounds' processor time, like bench_reader_xls."""
import glob, os, sys, time

import xlrd


def one_round(files):
    cells = 0
    for f in files:
        bk = xlrd.open_workbook(f, on_demand=True)
        sh = bk.sheet_by_index(0)
        for r in range(sh.nrows):
            cells += len(sh.row_values(r))
        bk.release_resources()
    return cells


def main(folder, rounds):
    files = sorted(glob.glob(os.path.join(folder, "*.xls")))
    best, cells = None, 0
    for _ in range(rounds):
        t = time.process_time()
        cells = one_round(files)
        took = time.process_time() - t
        best = took if best is None else min(best, took)
    print("files %d cells %d cpu-seconds %.4f" % (len(files), cells, best))


main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 2)
