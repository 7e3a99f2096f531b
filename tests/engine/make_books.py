#!/usr/bin/python3
"""Writes test workbooks with the independent Python writers.

Reads JSON from stdin: a list of {"path": ..., "sheets": [[row, ...], ...]}, each row a list of
cells (text, number, true/false or null for an empty cell, or {"number": n, "format": code} for a
number shown with a number format). ".xlsx" paths are written with openpyxl, ".xls" paths with
xlwt. Sheets are named "S1", "S2", ... in order."""
import json
import sys


def write_xlsx(path, sheets):
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for i, rows in enumerate(sheets):
        sheet = book.create_sheet("S%d" % (i + 1))
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if isinstance(value, dict):
                    cell = sheet.cell(row=r + 1, column=c + 1, value=value["number"])
                    cell.number_format = value["format"]
                elif value is not None:
                    sheet.cell(row=r + 1, column=c + 1, value=value)
    book.save(path)


def write_xls(path, sheets):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    styles = {}
    for i, rows in enumerate(sheets):
        sheet = book.add_sheet("S%d" % (i + 1))
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if isinstance(value, dict):
                    code = value["format"]
                    if code not in styles:
                        styles[code] = xlwt.easyxf(num_format_str=code)
                    sheet.write(r, c, value["number"], styles[code])
                elif value is not None:
                    sheet.write(r, c, value)
    book.save(path)


def main():
    for book in json.load(sys.stdin):
        (write_xlsx if book["path"].endswith(".xlsx") else write_xls)(book["path"], book["sheets"])


if __name__ == "__main__":
    main()
