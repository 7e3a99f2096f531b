#!/usr/bin/python3
"""Writes a folder of deterministic inputs for the benchmarks and a few tests.

    gen_fixtures.py KIND OUT_FOLDER [--files N] [--rows N] [--seed S] [--formats]

KIND is xlsx (python3-openpyxl), xls (python3-xlwt, BIFF8, dates with a date format), csv (GBK) or ssml (XML
Spreadsheet 2003 in the shape of a payment bill export, saved under a .xls name: two title rows, the header, the
bill lines, one closing row, all cells String). Files are named 001月报.xlsx, 002月报.xlsx, ... Each has a header
row and --rows data rows of twelve columns: text (Chinese, with commas, quotes and markup characters), numbers,
dates and an empty cell now and then. The defaults (100 files of 600 rows) keep a stacked merge within one .xls
sheet. With --formats, the workbooks show prices and sums as "#,##0.00" and discounts as "0%", as
accounting exports do. Run with /usr/bin/python3, whose Debian modules these are.
"""
import argparse
import datetime
import os
import random

COLUMNS = ["订单编号", "客户", "品名", "单价", "件数", "下单日期", "说明", "结算状态", "门店", "会员号", "折扣", "应收"]
CUSTOMERS = ["华东建材贸易有限公司", "长江物流", "岭南果蔬批发部", "滨海电子科技", "西湖文具店", "蜀香餐饮管理",
             "A&B <Studio>", "“老字号”食品厂", 'Quote "Co", Ltd']
GOODS = ["复印纸,A4 500张", "办公椅", "绿茶 100g", "墨盒", "充电器", "订书机", "台灯", "文件柜"]
SHOPS = ["一店", "二店", "三店", "总店", "线上"]
STATES = ["已结", "未结", "部分退款"]


def table(file_no, count, seed):
    """The data rows of one file: the same for the same file number, row count and seed."""
    rnd = random.Random(f"{seed}/{file_no}")
    start = datetime.date(2025, 1, 1)
    rows = []
    for i in range(count):
        price = round(rnd.uniform(0.5, 20000), 2)
        pieces = rnd.randint(1, 300)
        rows.append([
            f"D{file_no:03d}-{i:06d}",
            rnd.choice(CUSTOMERS),
            rnd.choice(GOODS),
            price,
            pieces,
            start + datetime.timedelta(days=rnd.randrange(365)),
            "" if i % 9 else "需开发票",
            rnd.choice(STATES),
            rnd.choice(SHOPS),
            f"{rnd.randrange(10**7):07d}",
            rnd.choice([0.9, 0.95, 1]),
            round(price * pieces, 2),
        ])
    return rows


def as_text(value):
    return value.isoformat() if isinstance(value, datetime.date) else str(value)


# The number format of each column with --formats: prices, discounts, sums.
FORMATS = {3: "#,##0.00", 10: "0%", 11: "#,##0.00"}


def save_xlsx(path, rows, formats):
    import openpyxl
    from openpyxl.cell import WriteOnlyCell
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("数据")
    sheet.append(COLUMNS)
    for row in rows:
        if formats:
            row = list(row)
            for c, code in FORMATS.items():
                cell = WriteOnlyCell(sheet, value=row[c])
                cell.number_format = code
                row[c] = cell
        sheet.append(row)
    book.save(path)


def save_xls(path, rows, formats):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("数据")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    styles = {c: xlwt.easyxf(num_format_str=code) for c, code in FORMATS.items()} if formats else {}
    for c, name in enumerate(COLUMNS):
        sheet.write(0, c, name)
    for r, row in enumerate(rows, 1):
        for c, value in enumerate(row):
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            elif c in styles:
                sheet.write(r, c, value, styles[c])
            elif value != "":
                sheet.write(r, c, value)
    book.save(path)


def save_csv(path, rows, formats):
    def field(text):
        return '"' + text.replace('"', '""') + '"' if any(ch in text for ch in ',"\n') else text
    with open(path, "w", encoding="gbk", newline="") as out:
        for row in [COLUMNS] + rows:
            out.write(",".join(field(as_text(v)) for v in row) + "\r\n")


def save_ssml(path, rows, formats):
    def escaped(text):
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")

    def row(values):
        cells = "".join(f'<Cell><Data ss:Type="String">{escaped(as_text(v))}</Data></Cell>' for v in values)
        return f"<Row>{cells}</Row>\n"

    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n',
             '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
             'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n',
             '<Worksheet ss:Name="账单"><Table>\n',
             row(["交易明细"]), row(["账户:[示例商户] 起止日期:[2025-01-01 至 2025-12-31]"]), row(COLUMNS)]
    parts += [row(r) for r in rows]
    parts += [row(["导出时间:[2025-12-31 18:00:00]"]), "</Table></Worksheet></Workbook>\n"]
    with open(path, "w", encoding="utf-8") as out:
        out.write("".join(parts))


WRITERS = {"xlsx": (save_xlsx, ".xlsx"), "xls": (save_xls, ".xls"), "csv": (save_csv, ".csv"), "ssml": (save_ssml, ".xls")}


def main():
    parser = argparse.ArgumentParser(description="Deterministic benchmark inputs.")
    parser.add_argument("kind", choices=sorted(WRITERS))
    parser.add_argument("out")
    parser.add_argument("--files", type=int, default=100)
    parser.add_argument("--rows", type=int, default=600)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--formats", action="store_true")
    args = parser.parse_args()
    save, extension = WRITERS[args.kind]
    os.makedirs(args.out, exist_ok=True)
    for k in range(1, args.files + 1):
        save(os.path.join(args.out, f"{k:03d}月报{extension}"), table(k, args.rows, args.seed), args.formats)


if __name__ == "__main__":
    main()
