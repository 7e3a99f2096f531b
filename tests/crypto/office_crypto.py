"""Decrypts an encrypted Office file with python3-msoffcrypto-tool, the
independent implementation the tests hold our encryption fixtures against;
an .xlsx must also pass its integrity check unless "unchecked" follows (its
check cannot pass with SHA-1, whose HMAC key it takes with the AES padding).

Usage: office_crypto.py IN OUT PASSWORD [unchecked]
"""
import sys

import msoffcrypto
import msoffcrypto.format.ooxml


def main(src, dst, password, integrity="checked"):
    with open(src, "rb") as f_in, open(dst, "wb") as f_out:
        office = msoffcrypto.OfficeFile(f_in)
        office.load_key(password=password)
        if isinstance(office, msoffcrypto.format.ooxml.OOXMLFile):
            office.decrypt(f_out, verify_integrity=integrity != "unchecked")
        else:
            office.decrypt(f_out)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
