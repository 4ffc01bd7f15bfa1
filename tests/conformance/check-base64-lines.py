#!/usr/bin/python3
"""Checks that every base64 value of every signature that conformance_signing
wrote is one unbroken line of base64: no line break, no space, padded.

  check-base64-lines.py <signed dir> <corpus dir>...

Values that the original document already carried (an earlier signature of
someone else) are not ours and are left alone."""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

import corpus_files

# Elements whose content is base64 wherever a signature carries them: XML
# Signature's, XML Signature 1.1's ECKeyValue and XAdES's.
BASE64_ELEMENTS = {"DigestValue", "SignatureValue", "Modulus", "Exponent", "X509Certificate", "X509CRL",
                   "PublicKey", "IssuerSerialV2", "EncapsulatedX509Certificate"}
BASE64_LINE = re.compile(r"(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?")


def base64_values(path):
    for element in ElementTree.parse(path).iter():
        if element.tag.rsplit("}", 1)[-1] in BASE64_ELEMENTS:
            yield element.tag.rsplit("}", 1)[-1], element.text or ""


def main():
    signed_dir, corpus_dirs = sys.argv[1], sys.argv[2:]
    originals = corpus_files.originals(corpus_dirs)
    failures, checked = [], 0
    for name in sorted(os.listdir(signed_dir)):
        if not name.endswith(".xml"):
            continue
        document = corpus_files.document_name(name)
        theirs = set(value for _, value in base64_values(originals[document])) if document in originals else set()
        for element, value in base64_values(os.path.join(signed_dir, name)):
            if value in theirs:
                continue
            checked += 1
            if not value or not BASE64_LINE.fullmatch(value):
                shown = value.replace("\n", "\\n").replace("\r", "\\r")
                failures.append(f"{name}: {element} is not one line of base64: {shown[:120]}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{checked} base64 values checked")
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
