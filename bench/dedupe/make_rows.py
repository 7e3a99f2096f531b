#!/usr/bin/python3
"""Writes FILES bank-statement CSV files (UTF-8) of ROWS records each into OUT_FOLDER, 1,000,000 records in
all by default. Each file after the first opens with the last OVERLAP records of the one before, as exports
of overlapping date ranges do, so those repeat; every other record is new.

    make_rows.py OUT_FOLDER [--files 20] [--rows 50000] [--overlap 5000]
"""
import argparse
import os
import random


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--files", type=int, default=20)
    p.add_argument("--rows", type=int, default=50000)
    p.add_argument("--overlap", type=int, default=5000)
    a = p.parse_args()
    rnd = random.Random(7)
    shops = ["一店", "二店", "三店", "总店", "线上"]
    kinds = ["转账", "消费", "退款", "工资", "利息"]
    serial = 0
    previous = []
    for f in range(a.files):
        rows = previous[-a.overlap:] if previous else []
        while len(rows) < a.rows:
            serial += 1
            day = serial // 3000
            rows.append(f"2025{1 + day // 28:02d}{1 + day % 28:02d},{serial:09d},{rnd.choice(kinds)},"
                        f"{rnd.choice(shops)},{rnd.uniform(-5000, 5000):.2f},{rnd.uniform(0, 1e6):.2f},"
                        f"62220{rnd.randrange(10**14):014d},摘要{rnd.randrange(1000)}")
        with open(os.path.join(a.out, f"{f + 1:02d}月流水.csv"), "w", encoding="utf-8", newline="") as out:
            out.write("日期,流水号,类型,网点,金额,余额,对方账号,摘要\r\n")
            out.write("\r\n".join(rows) + "\r\n")
        previous = rows


if __name__ == "__main__":
    main()
