#!/usr/bin/python3
"""Lists every stream of a Compound File as python3-olefile reads it, refusing
any structural defect it notices: one line per stream, "path<TAB>size<TAB>sha256",
paths joined with "/". Exits 1 with olefile's complaint on stderr."""
import hashlib
import sys

import olefile

try:
    ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
    for path in ole.listdir(streams=True, storages=False):
        data = ole.openstream(path).read()
        print("%s\t%d\t%s" % ("/".join(path), len(data), hashlib.sha256(data).hexdigest()))
except Exception as e:  # any refusal, whatever olefile raised
    print("olefile: %s" % e, file=sys.stderr)
    sys.exit(1)
