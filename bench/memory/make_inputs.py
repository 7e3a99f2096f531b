#!/usr/bin/python3
"""Writes the inputs of the memory and early-stop benchmark.

    make_inputs.py wide OUT.xlsx [--rows N] [--columns N]
    make_inputs.py long-csv OUT.csv [--megabytes N]
    make_inputs.py wide-csv OUT.csv [--rows N] [--columns N]
    make_inputs.py html-empty OUT.xls [--megabytes N]
    make_inputs.py html-row OUT.xls [--megabytes N]

wide: one workbook (python3-openpyxl, write-only) of N rows x M columns: order numbers, Chinese names, prices,
counts, dates and notes, the shape of a large monthly export. long-csv: a GBK CSV of short records (three fields,
some Chinese) grown to the given size, far past the rows an .xls sheet holds. wide-csv: the rows of wide as a
UTF-8 CSV, written as they are made. html-empty: an HTML table (saved under an .xls name, as reports are) of rows
of 20 empty cells grown to the given size; html-row: one table row of short cells grown to that size. Run with
/usr/bin/python3.
"""
import argparse
import datetime
import random

NAMES = ["华东建材贸易有限公司", "长江物流", "岭南果蔬批发部", "滨海电子科技", "西湖文具店", "蜀香餐饮管理"]
GOODS = ["复印纸 A4", "办公椅", "绿茶 100g", "墨盒", "充电器", "订书机", "台灯", "文件柜"]


def header(columns):
    return [f"列{c + 1}" for c in range(columns)]


def wide_rows(rows, columns):
    """The rows of wide below its header, as the workbook's cells take them."""
    rnd = random.Random(7)
    start = datetime.date(2025, 1, 1)
    for i in range(rows):
        row = []
        for c in range(columns):
            kind = c % 5
            if kind == 0:
                row.append(f"D{i:07d}-{c}")
            elif kind == 1:
                row.append(rnd.choice(NAMES) if c % 2 else rnd.choice(GOODS))
            elif kind == 2:
                row.append(round(rnd.uniform(0.5, 20000), 2))
            elif kind == 3:
                row.append(rnd.randint(1, 300))
            else:
                row.append(start + datetime.timedelta(days=rnd.randrange(365)))
        yield row


def wide(path, rows, columns):
    import openpyxl
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("数据")
    sheet.append(header(columns))
    for row in wide_rows(rows, columns):
        sheet.append(row)
    book.save(path)


def csv_field(value):
    if isinstance(value, float):
        return f"{value:.2f}"  # the cents a price has, 12.50 and not 12.5
    if isinstance(value, datetime.date):
        return value.isoformat()
    return str(value)


def wide_csv(path, rows, columns):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(",".join(header(columns)) + "\r\n")
        batch = []
        for row in wide_rows(rows, columns):
            batch.append(",".join(map(csv_field, row)))
            if len(batch) == 10000:
                out.write("\r\n".join(batch) + "\r\n")
                batch = []
        if batch:
            out.write("\r\n".join(batch) + "\r\n")


def html(path, megabytes, body):
    target = megabytes << 20
    with open(path, "w", encoding="utf-8") as out:
        out.write('<html><head><meta charset="utf-8"></head><body><table>\n')
        written = 0
        block = body * 4096
        while written + len(block) < target:
            out.write(block)
            written += len(block)
        out.write("</table></body></html>\n")


def long_csv(path, megabytes):
    target = megabytes << 20
    lines = []
    for i in range(100000):
        lines.append(f"{i:08d},{GOODS[i % len(GOODS)]},{i % 9973}.{i % 100:02d}\r\n")
    block = "".join(lines).encode("gbk")
    with open(path, "wb") as out:
        written = 0
        while written + len(block) <= target:
            out.write(block)
            written += len(block)
        out.write(block[: target - written])


def main():
    parser = argparse.ArgumentParser(description="Inputs of the memory benchmark.")
    parser.add_argument("kind", choices=["wide", "long-csv", "wide-csv", "html-empty", "html-row"])
    parser.add_argument("out")
    parser.add_argument("--rows", type=int, default=65000)
    parser.add_argument("--columns", type=int, default=20)
    parser.add_argument("--megabytes", type=int, default=500)
    args = parser.parse_args()
    if args.kind == "wide":
        wide(args.out, args.rows, args.columns)
    elif args.kind == "wide-csv":
        wide_csv(args.out, args.rows, args.columns)
    elif args.kind == "html-empty":
        html(args.out, args.megabytes, "<tr>" + "<td></td>" * 20 + "</tr>\n")
    elif args.kind == "html-row":
        # One row: its cells are many, but an .xlsx row holds 16,384, so the
        # reading stops at the first cell past them.
        html(args.out, args.megabytes, "<td>1</td>")
    else:
        long_csv(args.out, args.megabytes)


if __name__ == "__main__":
    main()
