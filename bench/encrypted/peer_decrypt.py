"""Opens every .xlsx of FOLDER with python3-msoffcrypto-tool and PASSWORD, as
a Python merge would before reading the sheets: the peer of the bench.

Usage: peer_decrypt.py FOLDER PASSWORD
"""
import io
import os
import sys

import msoffcrypto


def main(folder, password):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".xlsx") or name.startswith("合并表"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            office = msoffcrypto.OfficeFile(f)
            office.load_key(password=password)
            office.decrypt(io.BytesIO())
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
