#!/usr/bin/python3
"""Lists the BIFF records of an .xls workbook's Workbook stream, one a line:
stream offset, record type, name, data length and the first data bytes.

Used to hold our output against workbooks Excel itself wrote (tests/corpus has
several), record by record:

    tests/xls_writer/dump_records.py tests/corpus/xlrd/namesdemo.xls
    tests/xls_writer/dump_records.py 合并表.xls --cells 5     # at most 5 cell records a sheet

Reads the Compound File through python3-xlrd's container module.
"""
import argparse
import signal
import struct
import sys

from xlrd import compdoc

NAMES = {
    0x0809: "BOF", 0x000A: "EOF", 0x003C: "CONTINUE",
    0x00E1: "INTERFACEHDR", 0x00C1: "MMS", 0x00E2: "INTERFACEEND", 0x005C: "WRITEACCESS", 0x0042: "CODEPAGE",
    0x0161: "DSF", 0x01C0: "EXCEL9FILE", 0x013D: "RRTABID", 0x009C: "FNGROUPCOUNT", 0x0019: "WINPROTECT",
    0x0012: "PROTECT", 0x0013: "PASSWORD", 0x01AF: "PROT4REV", 0x01BC: "PROT4REVPASS", 0x003D: "WINDOW1",
    0x0040: "BACKUP", 0x008D: "HIDEOBJ", 0x0022: "DATEMODE", 0x000E: "CALCPRECISION", 0x01B7: "REFRESHALL",
    0x00DA: "BOOKBOOL", 0x0031: "FONT", 0x041E: "FORMAT", 0x00E0: "XF", 0x087C: "XFCRC", 0x087D: "XFEXT",
    0x0293: "STYLE", 0x0892: "STYLEEXT", 0x0092: "PALETTE", 0x0160: "USESELFS", 0x0085: "BOUNDSHEET",
    0x008C: "COUNTRY", 0x01AE: "SUPBOOK", 0x0017: "EXTERNSHEET", 0x0018: "NAME", 0x01C1: "RECALCID",
    0x00EB: "MSODRAWINGGROUP", 0x00FC: "SST", 0x00FF: "EXTSST", 0x0863: "BOOKEXT", 0x0896: "THEME",
    0x020B: "INDEX", 0x000D: "CALCMODE", 0x000C: "CALCCOUNT", 0x000F: "REFMODE", 0x0011: "ITERATION",
    0x0010: "DELTA", 0x005F: "SAVERECALC", 0x002A: "PRINTHEADERS", 0x002B: "PRINTGRIDLINES", 0x0082: "GRIDSET",
    0x0080: "GUTS", 0x0225: "DEFAULTROWHEIGHT", 0x0081: "WSBOOL", 0x0014: "HEADER", 0x0015: "FOOTER",
    0x0083: "HCENTER", 0x0084: "VCENTER", 0x0026: "LEFTMARGIN", 0x0027: "RIGHTMARGIN", 0x0028: "TOPMARGIN",
    0x0029: "BOTTOMMARGIN", 0x004D: "PLS", 0x00A1: "SETUP", 0x0055: "DEFCOLWIDTH", 0x007D: "COLINFO",
    0x0099: "STANDARDWIDTH", 0x0200: "DIMENSIONS", 0x0208: "ROW", 0x00D7: "DBCELL", 0x023E: "WINDOW2",
    0x001D: "SELECTION", 0x00E5: "MERGECELLS", 0x00EF: "PHONETIC", 0x0867: "SHEETEXT", 0x01BA: "CODENAME",
    0x00EC: "MSODRAWING", 0x005D: "OBJ", 0x01B6: "TXO",
}
CELLS = {0x0203: "NUMBER", 0x027E: "RK", 0x00BD: "MULRK", 0x00FD: "LABELSST", 0x0201: "BLANK",
         0x00BE: "MULBLANK", 0x0205: "BOOLERR", 0x0006: "FORMULA", 0x0207: "STRING", 0x0204: "LABEL"}


def workbook_stream(path):
    with open(path, "rb") as f:
        doc = compdoc.CompDoc(f.read(), logfile=sys.stderr)
    for name in ("Workbook", "Book"):
        try:
            stream = doc.get_named_stream(name)
        except compdoc.CompDocError:
            continue
        if stream:
            return stream
    sys.exit(f"{path}: no Workbook stream")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("path")
    parser.add_argument("--cells", type=int, default=None, help="cell records to show for each sheet")
    parser.add_argument("--bytes", type=int, default=24, help="data bytes to show for each record")
    args = parser.parse_args()

    stream = workbook_stream(args.path)
    pos, cells = 0, 0
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from("<HH", stream, pos)
        data = stream[pos + 4:pos + 4 + size]
        if rtype == 0x0809:
            cells = 0
        if rtype in CELLS:
            cells += 1
        if args.cells is None or rtype not in CELLS or cells <= args.cells:
            name = NAMES.get(rtype) or CELLS.get(rtype, "?")
            shown = data[:args.bytes].hex(" ") + (" ..." if size > args.bytes else "")
            print(f"{pos:9d} {rtype:04x} {name:16s} {size:5d}  {shown}")
        pos += 4 + size


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    main()
