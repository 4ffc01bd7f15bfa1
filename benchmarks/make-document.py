#!/usr/bin/env python3
"""Writes a deterministic invoice-like XML document of about the given size
(UTF-8): nested elements, attributes, two namespaces and non-ASCII text.
With --id, the invoices stand in one element with an Id, which holds nearly
all of the document (a reference to it signs about as much as the default).
    make-document.py <bytes> <output.xml> [--id]"""
import random
import sys

target, path = int(sys.argv[1]), sys.argv[2]
with_id = sys.argv[3:] == ["--id"]
rng = random.Random(20261222)
names = ["Müller", "Søren", "Łukasz", "Ærøskøbing", "Zoë", "François", "Ğül", "Dvořák", "Nørgaard", "Šimon"]
items = ["Füllfederhalter", "Tinte, blau", "Papier A4", "Löschpapier", "Notizbuch", "Federn, 12 Stück"]

head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<inv:invoices xmlns:inv="urn:example:invoice" xmlns:a="urn:example:address" issued="2026-12-22">\n')
tail = '</inv:invoices>\n'
if with_id:
    head += '<inv:batch Id="batch">\n'
    tail = '</inv:batch>\n' + tail
parts = [head]
size = len(head.encode()) + len(tail.encode())
number = 0
while True:
    number += 1
    lines = "".join(
        f'    <inv:line no="{n}" sku="SKU-{rng.randrange(10**6):06d}" qty="{rng.randrange(1, 50)}" '
        f'price="{rng.randrange(100, 99999) / 100:.2f}">{rng.choice(items)}</inv:line>\n'
        for n in range(1, rng.randrange(2, 8)))
    invoice = (f'  <inv:invoice id="I{number:08d}" currency="EUR">\n'
               f'    <inv:buyer><a:name>{rng.choice(names)} &amp; {rng.choice(names)}</a:name>'
               f'<a:city>{rng.choice(names)}stadt</a:city></inv:buyer>\n'
               f'{lines}  </inv:invoice>\n')
    grown = len(invoice.encode())
    if size + grown > target and number > 1:
        break
    parts.append(invoice)
    size += grown
    if size >= target:
        break
parts.append(tail)
with open(path, "w", encoding="utf-8", newline="\n") as out:
    out.write("".join(parts))
