#!/usr/bin/env python3
"""Writes a large document of several MB, the same bytes on every run.
   make-large-document.py <output file>"""
import os
import sys

RECORDS = 15000

def record(i):
    kind = ("open", "closed", "held")[i % 3]
    return (
        f'<rec:record id="r{i:06d}" kind="{kind}" rec:seq="{i}">'
        f'<name xml:lang="{("en", "de", "fr")[i % 3]}">Customer {i} &amp; partner &lt;{i % 97}&gt;</name>'
        f'<amount currency="EUR">{(i * 7919) % 100000 / 100:.2f}</amount>'
        f'<note quote="&quot;{i}&quot;" tab="a&#9;b">line one&#13;\nline two \u00e9\u20ac\U0001F600</note>'
        f'<!-- record {i} --><empty/>'
        '</rec:record>\n'
    )

os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as out:
    out.write('<batch xmlns="urn:example:batch" xmlns:rec="urn:example:record" created="2026-12-22">\n')
    for i in range(RECORDS):
        out.write(record(i))
    out.write("</batch>\n")
