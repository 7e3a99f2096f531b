#!/usr/bin/python3
"""Writes the hand-made inputs of files/ that the resource-bound tests read.
Run with /usr/bin/python3 (needs xlwt). The fuzz findings in files/ are kept
as they were found, not made here."""
import os
import zipfile

import xlwt

FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "files")

# One long shared string, referenced by enough cells to pass 512 MB of text.
LONG = "中" * 32767          # 98,301 bytes of UTF-8
XLS_CELLS = 5500             # 5,500 copies: 540 MB
XLSX_TEXT = "x" * (1 << 20)  # 1 MB
XLSX_CELLS = 520             # 520 copies: 545 MB


def text_bomb_xls():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for row in range(XLS_CELLS):
        sheet.write(row, 0, LONG)
    book.save(os.path.join(FILES, "shared_text_bomb.xls"))


def text_bomb_xlsx():
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    parts = {
        "[Content_Types].xml":
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels":
            f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
            '</sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/worksheet" '
            f'Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/sharedStrings" '
            'Target="sharedStrings.xml"/></Relationships>',
        "xl/sharedStrings.xml": f'<sst xmlns="{main}"><si><t>{XLSX_TEXT}</t></si></sst>',
        "xl/worksheets/sheet1.xml":
            f'<worksheet xmlns="{main}"><sheetData>'
            + "".join(f'<row r="{r + 1}"><c r="A{r + 1}" t="s"><v>0</v></c></row>' for r in range(XLSX_CELLS))
            + "</sheetData></worksheet>",
    }
    with zipfile.ZipFile(os.path.join(FILES, "shared_text_bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    os.makedirs(FILES, exist_ok=True)
    text_bomb_xls()
    text_bomb_xlsx()
