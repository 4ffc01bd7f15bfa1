#!/usr/bin/env python3
"""Prints a module's file version from its version block, as the INF and the
<object codebase="...#version=..."> tag write it: 1,0,0,1.
   module-version.py <module.dll>"""
import struct
import sys

# VS_FIXEDFILEINFO begins with its signature, then the structure's version,
# then the file version's high and low double words.
SIGNATURE = struct.pack("<I", 0xFEEF04BD)

data = open(sys.argv[1], "rb").read()
at = data.find(SIGNATURE)
if at < 0:
    sys.exit(f"{sys.argv[1]}: no version block")
high, low = struct.unpack_from("<II", data, at + 8)
print(f"{high >> 16},{high & 0xFFFF},{low >> 16},{low & 0xFFFF}")
