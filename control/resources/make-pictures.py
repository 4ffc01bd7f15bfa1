#!/usr/bin/env python3
"""Writes the toolbox bitmap and the icon of the control: a pen nib.

The pictures are drawn below as text; run this again after changing them
and keep the written files beside it (the build embeds them as they are).
"""
import struct
from pathlib import Path

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
INK = {".": 7, "k": 0, "y": 11, "w": 15}  # background silver, outline, gold, breather hole

NIB = [
    "................",
    "....kkkkkkkk....",
    "...kyyyyyyyyk...",
    "...kyyyyyyyyk...",
    "...kyyykkyyyk...",
    "...kyykwwkyyk...",
    "...kyyykkyyyk...",
    "....kyykkyyk....",
    "....kyykkyyk....",
    ".....kykkyk.....",
    ".....kykkyk.....",
    "......kkkk......",
    "......kkkk......",
    ".......kk.......",
    "................",
]


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def pixel_rows(picture, transparent):
    """4-bit rows bottom-up; transparent pixels are black (the mask hides them)."""
    rows = []
    for line in reversed(picture):
        indices = [0 if transparent and c == "." else INK[c] for c in line]
        row = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, len(indices), 2))
        rows.append(pad4(row))
    return b"".join(rows)


def mask_rows(picture):
    rows = []
    for line in reversed(picture):
        bits = "".join("1" if c == "." else "0" for c in line)
        rows.append(pad4(int(bits, 2).to_bytes(len(bits) // 8, "big")))
    return b"".join(rows)


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0, 0, 0)


def bitmap(picture):
    pixels = pixel_rows(picture, transparent=False)
    body = info_header(len(picture[0]), len(picture), len(pixels)) + palette_bytes() + pixels
    offset = 14 + 40 + 16 * 4
    return struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, offset) + body


def icon_image(picture):
    xor, mask = pixel_rows(picture, transparent=True), mask_rows(picture)
    return info_header(len(picture[0]), 2 * len(picture), len(xor) + len(mask)) + palette_bytes() + xor + mask


def icon(pictures):
    images = [icon_image(p) for p in pictures]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for picture, image in zip(pictures, images):
        entries += struct.pack("<BBBBHHII", len(picture[0]), len(picture), 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def scaled(picture, factor):
    return ["".join(c * factor for c in line) for line in picture for _ in range(factor)]


def main():
    here = Path(__file__).resolve().parent
    blank16, blank32 = "." * 16, "." * 32
    icon16 = NIB + [blank16]
    icon32 = [blank32] + scaled(NIB, 2) + [blank32]
    (here / "QuillforgePennaAX.bmp").write_bytes(bitmap(NIB))
    (here / "QuillforgePennaAX.ico").write_bytes(icon([icon32, icon16]))


if __name__ == "__main__":
    main()
