#!/usr/bin/python3
"""Writes the small .xls and .xlsx seeds the fuzz targets start from; scripts/fuzz.sh adds the real workbooks of
tests/corpus beside them. The CSV and XML Spreadsheet seeds are small hand-written files kept as they are, the
Compound File seeds (cfb/) were written once by our own container writer.
Run with /usr/bin/python3 (needs xlwt, openpyxl)."""
import datetime
import os

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


def xls_seeds():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("数据")
    sheet.write(0, 0, "姓名")
    sheet.write(0, 1, "金额")
    sheet.write(0, 2, "日期")
    sheet.write(1, 0, "张三")
    sheet.write(1, 1, 12.5)
    sheet.write(1, 2, datetime.date(2024, 3, 1), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    sheet.write(2, 0, True)
    sheet.write(2, 1, xlwt.Formula("B2*2"))
    sheet.write_merge(3, 4, 0, 1, "合并")
    book.add_sheet("第二页").write(0, 0, "x")
    book.save(os.path.join(HERE, "xls", "small.xls"))

    empty = xlwt.Workbook()
    empty.add_sheet("Sheet1")
    empty.save(os.path.join(HERE, "xls", "empty.xls"))


def xlsx_seeds():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "数据"
    sheet.append(["姓名", "金额", "日期", "对错"])
    sheet.append(["张三", 12.5, datetime.datetime(2024, 3, 1, 8, 30), True])
    sheet.append(["李四", "=B2*2", None, "#N/A"])
    sheet["B3"].value = "=B2*2"
    sheet.merge_cells("A5:B6")
    sheet["A5"] = "合并"
    book.create_sheet("第二页")["A1"] = "x"
    book.save(os.path.join(HERE, "xlsx", "small.xlsx"))

    inline = openpyxl.Workbook()
    inline.active["C3"] = 1
    inline.save(os.path.join(HERE, "xlsx", "sparse.xlsx"))


def main():
    for kind in ("xls", "xlsx"):
        os.makedirs(os.path.join(HERE, kind), exist_ok=True)
    xls_seeds()
    xlsx_seeds()


if __name__ == "__main__":
    main()
