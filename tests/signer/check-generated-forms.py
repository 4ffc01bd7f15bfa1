#!/usr/bin/env python3
"""Holds the canonical forms that signer_differential_test wrote for its
generated documents (every marked element as the apex, and the whole
document, in each form) to libxml2's canonicaliser over the same node set:
the element with its descendants, attributes and namespaces, or the whole
document, without comments. libxml2 is the canonicaliser of xmlsec1, and
its binding's raw call takes C14N 1.1's mode too. The documents keep to
what libxml2 canonicalises as XML says (GeneratedDocuments.h); a node set
that it still refuses is counted and fails the check.
    check-generated-forms.py <directory>"""
import glob
import os
import sys

import libxml2
import libxml2mod

MODES = {"c14n": 0, "exclusive": 1, "c14n11": 2}
SUBTREE = '(//*[@Id="{0}"]//. | //*[@Id="{0}"]//@* | //*[@Id="{0}"]//namespace::*)[not(self::comment())]'
# Shown of a differing form, around the first difference.
SHOWN = 160


def records(path):
    """(Id, form, bytes) of each record: "<Id> <form>\\n" and the bytes, ended by U+001E."""
    with open(path, "rb") as f:
        data = f.read()
    for record in data.split(b"\x1e")[:-1]:
        head, _, canonical = record.partition(b"\n")
        apex, form = head.decode("utf-8").split(" ")
        yield apex, form, canonical


def excerpt(text, at):
    return text[max(0, at - SHOWN // 2): at + SHOWN // 2]


def quietly_read(path):
    """The document as libxml2 reads it, its messages (an xml:id that is no
    NCName) left unwritten. Not through a Python error handler: the
    binding's ends with a fault on a message that cuts a character outside
    the BMP in two."""
    stderr = os.dup(2)
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        os.dup2(null, 2)
        return libxml2.readFile(path, "UTF-8",
                                libxml2.XML_PARSE_NOENT | libxml2.XML_PARSE_DTDATTR | libxml2.XML_PARSE_NONET)
    finally:
        os.dup2(stderr, 2)
        os.close(null)
        os.close(stderr)


checked, refused, failures = 0, 0, []
for forms_path in sorted(glob.glob(os.path.join(sys.argv[1], "generated-*.forms"))):
    stem = forms_path[: -len(".forms")]
    doc = quietly_read(stem + ".xml")
    try:
        context = doc.xpathNewContext()
        for apex, form, ours in records(forms_path):
            nodes = [n._o for n in context.xpathEval(SUBTREE.format(apex))] if apex else None
            try:
                expected = libxml2mod.xmlC14NDocDumpMemory(doc._o, nodes, MODES[form], None, 0).encode("utf-8")
            except Exception as error:  # the binding raises a bare Exception
                if "xmlC14NDocDumpMemory failure" not in str(error):
                    raise
                refused += 1
                continue
            checked += 1
            if ours != expected:
                at = next((i for i, (a, b) in enumerate(zip(ours, expected)) if a != b), min(len(ours), len(expected)))
                failures.append(f"{os.path.basename(stem)}, {form}, apex {apex or 'the document'}, from byte {at}:\n"
                                f"  control {excerpt(ours, at)!r}\n  libxml2 {excerpt(expected, at)!r}")
        context.xpathFreeContext()
    finally:
        doc.freeDoc()
print(f"{checked} canonical forms of generated documents checked with libxml2, {len(failures)} differ; "
      f"{refused} that libxml2 refuses")
for failure in failures[:40]:
    print(failure)
sys.exit(1 if failures or refused or checked == 0 else 0)
