# Writes a workbook whose every column holds one number or date shown in a
# kept format (percent, thousands, currency, a date written out, decimals),
# from one to eight digits before the point and either sign, each column
# alone so that its width is set by that value. Prints, one a line, the text
# each value shows.
# Usage: kept_formats_table.py OUT.xlsx
import datetime
import sys

import openpyxl

book = openpyxl.Workbook()
sheet = book.active
shown = []


def put(value, code, text):
    cell = sheet.cell(1, len(shown) + 1, value)
    cell.number_format = code
    shown.append(text)


for digits in range(1, 9):
    whole = int("8" * digits)
    for sign in (1, -1):
        minus = "-" if sign < 0 else ""
        put(sign * whole / 100, "0.00%", f"{minus}{whole}.00%")
        put(sign * (whole + 0.5), "#,##0.00", f"{minus}{whole:,}.50")
        put(sign * (whole + 0.5), "¥#,##0.00", f"{minus}¥{whole:,}.50")
        put(sign * (whole + 0.125), "0.000", f"{minus}{whole}.125")
for day in (datetime.date(2024, 1, 1), datetime.date(2024, 12, 8), datetime.date(2024, 11, 28)):
    put(day, 'yyyy"年"m"月"d"日"', f"{day.year}年{day.month}月{day.day}日")

book.save(sys.argv[1])
print("\n".join(shown))
