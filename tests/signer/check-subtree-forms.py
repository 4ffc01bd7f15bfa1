#!/usr/bin/env python3
"""The canonical forms that the subtree rules of signer_differential_test
state, computed by libxml2 over the same node set: the element whose Id is
v with its descendants, attributes and namespaces, without comments, in
Canonical XML 1.0 and 1.1 and exclusive canonicalisation (the binding's raw
call takes 1.1's mode, which its wrapper does not pass on).
    check-subtree-forms.py <directory>"""
import glob
import os
import sys

import libxml2
import libxml2mod

MODES = {"c14n": 0, "exclusive": 1, "c14n11": 2}
SUBTREE = '(//*[@Id="v"]//. | //*[@Id="v"]//@* | //*[@Id="v"]//namespace::*)[not(self::comment())]'

libxml2.registerErrorHandler(lambda ctx, msg: None, None)
checked, failures = 0, []
for expected_path in sorted(glob.glob(os.path.join(sys.argv[1], "subtree-rule.*.expected"))):
    stem = expected_path[: -len(".expected")]
    form = stem.rsplit(".", 1)[1]
    if form not in MODES:
        continue
    doc = libxml2.readFile(stem + ".xml", "UTF-8", libxml2.XML_PARSE_NOENT | libxml2.XML_PARSE_NONET)
    try:
        nodes = doc.xpathNewContext().xpathEval(SUBTREE)
        got = libxml2mod.xmlC14NDocDumpMemory(doc._o, [n._o for n in nodes], MODES[form], None, 0)
    finally:
        doc.freeDoc()
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read()
    checked += 1
    if got != expected:
        failures.append(f"{os.path.basename(stem)}:\n  stated  {expected}\n  libxml2 {got}")
print(f"{checked} canonical forms checked with libxml2")
for failure in failures:
    print(failure)
sys.exit(1 if failures or checked == 0 else 0)
