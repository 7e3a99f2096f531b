#!/usr/bin/python3
"""Writes test workbooks with the independent Python writers.

Reads JSON from stdin: a list of {"path": ..., "sheets": [[row, ...], ...]}, each row a list of
cells (text, number, true/false or null for an empty cell, or {"number": n, "format": code} for a
number shown with a number format). ".xlsx" paths are written with openpyxl, ".xls" paths with
xlwt. Sheets are named "S1", "S2", ... in order, or as "names" lists them. Optional per book:
"states" ("visible", "hidden" or "veryHidden" for each sheet), "charts" (.xlsx: [index, name] of
chart sheets to insert there) and "dialogs" (.xls: indexes of sheets marked as dialog sheets)."""
import json
import sys


def name_of(book, i):
    return book["names"][i] if "names" in book else "S%d" % (i + 1)


def write_xlsx(path, sheets, layout):
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for i, rows in enumerate(sheets):
        sheet = book.create_sheet(name_of(layout, i))
        if "states" in layout:
            sheet.sheet_state = layout["states"][i]
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if isinstance(value, dict):
                    cell = sheet.cell(row=r + 1, column=c + 1, value=value["number"])
                    cell.number_format = value["format"]
                elif value is not None:
                    sheet.cell(row=r + 1, column=c + 1, value=value)
    for index, name in layout.get("charts", []):
        from openpyxl.chart import BarChart, Reference
        chart = BarChart()
        first = book.worksheets[0]
        chart.add_data(Reference(first, min_col=1, min_row=1, max_row=max(first.max_row, 1)))
        book.create_chartsheet(name, index).add_chart(chart)
    book.save(path)


def write_xls(path, sheets, layout):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    styles = {}
    for i, rows in enumerate(sheets):
        sheet = book.add_sheet(name_of(layout, i))
        if "states" in layout:
            sheet.visibility = {"visible": 0, "hidden": 1, "veryHidden": 2}[layout["states"][i]]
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
    if layout.get("dialogs"):
        mark_dialogs(path, layout["dialogs"])


def mark_dialogs(path, indexes):
    """Sets fDialog in the WSBOOL record of those sheets: xlwt writes one per sheet, in sheet order,
    always with the same value, and no other record has its bytes."""
    data = bytearray(open(path, "rb").read())
    record = b"\x81\x00\x02\x00\x01\x0c"
    at, found = -1, []
    while True:
        at = data.find(record, at + 1)
        if at < 0:
            break
        found.append(at)
    for i in indexes:
        data[found[i] + 4] |= 0x10
    open(path, "wb").write(bytes(data))


def main():
    for book in json.load(sys.stdin):
        (write_xlsx if book["path"].endswith(".xlsx") else write_xls)(book["path"], book["sheets"], book)


if __name__ == "__main__":
    main()
