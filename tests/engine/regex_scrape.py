#!/usr/bin/python3
"""The long-standing way of reading bill exports, kept as a reference for tests.

Parses each .xls/.xlsx document of FOLDER (in name order: the tests give names
whose numbers have equal width, so code points and values order them alike) as
lenient HTML, takes every row element but the last, drops the first 2 for the first
contributing document and the first N (or all but the last |N|) for the later
ones, and captures the String data of each row's markup with a regular
expression. Markup is written with start and end tags for every element.
Prints one line per row, cells separated by tabs (\\\\ \\t \\n \\r escaped),
with character references decoded.
Usage: regex_scrape.py FOLDER N"""
import html
import os
import re
import sys

from lxml import etree

DATA = re.compile(r'<data ss:type="String">([\s\W\w\S]*?)</data>')


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(folder, n):
    count = 0
    out = []
    for name in sorted(os.listdir(folder)):
        if os.path.splitext(name)[1] not in (".xls", ".xlsx") or name == "合并表.xls":
            continue
        with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
            text = f.read()
        rows = etree.HTML(text.encode("utf-8"), etree.HTMLParser(encoding="utf-8")).xpath("//row")[:-1]
        if count == 0:
            rows = rows[2:]
        elif n >= 0:
            rows = rows[n:]
        else:
            rows = rows[max(0, len(rows) + n):]
        for r in rows:
            cells = DATA.findall(etree.tostring(r, method="html", encoding="unicode"))
            out.append("\t".join(esc(html.unescape(c)) for c in cells))
        count += len(rows)
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
