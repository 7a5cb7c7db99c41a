#!/usr/bin/env python3
"""Draws the product icon and writes every icon file the build and the packaging use.

A rounded square in deep teal with a light "O" ring and a small amber dot on the ring's upper
right, anti-aliased by supersampling. Uses only the standard library (zlib, struct), so any
Python 3 can regenerate the files: run it from anywhere, it writes next to itself.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TOP = (0x14, 0x7A, 0x78)      # teal at the top edge
BOTTOM = (0x0A, 0x4A, 0x52)   # deeper teal at the bottom edge
RING = (0xE8, 0xF6, 0xF2)
DOT = (0xF4, 0xB9, 0x42)

INSET = 0.05        # square edge from the image edge
CORNER = 0.22       # corner radius
RING_OUTER = 0.30
RING_INNER = 0.185
DOT_CENTRE = (0.715, 0.285)
DOT_RADIUS = 0.085


def inside_rounded_square(x, y):
    half = 0.5 - INSET
    qx = abs(x - 0.5) - (half - CORNER)
    qy = abs(y - 0.5) - (half - CORNER)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER <= 0.0


def sample(x, y):
    """Colour (r, g, b) at a point, or None where the icon is transparent."""
    if (x - DOT_CENTRE[0]) ** 2 + (y - DOT_CENTRE[1]) ** 2 <= DOT_RADIUS ** 2:
        return DOT
    if not inside_rounded_square(x, y):
        return None
    r = math.hypot(x - 0.5, y - 0.5)
    if RING_INNER <= r <= RING_OUTER:
        return RING
    t = min(max((y - INSET) / (1.0 - 2 * INSET), 0.0), 1.0)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))


def render(size):
    factor = 8 if size <= 64 else 4
    step = 1.0 / (size * factor)
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            red = green = blue = covered = 0
            for sy in range(factor):
                y = (py * factor + sy + 0.5) * step
                for sx in range(factor):
                    colour = sample((px * factor + sx + 0.5) * step, y)
                    if colour is not None:
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
                        covered += 1
            if covered == 0:
                row += b"\0\0\0\0"
            else:
                alpha = round(255 * covered / (factor * factor))
                row += bytes((round(red / covered), round(green / covered),
                              round(blue / covered), alpha))
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(images):
    """An icon file whose entries are 32-bit PNG images; 256 is recorded as 0."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    sizes = (16, 24, 32, 48, 64, 128, 256)
    pngs = {size: png_bytes(size, render(size)) for size in sizes}
    ico_sizes = (16, 24, 32, 48, 64, 256)
    for size in ico_sizes:
        write(os.path.join(HERE, "png", f"{size}.png"), pngs[size])
    write(os.path.join(HERE, "32x32.png"), pngs[32])
    write(os.path.join(HERE, "128x128.png"), pngs[128])
    write(os.path.join(HERE, "128x128@2x.png"), pngs[256])
    write(os.path.join(HERE, "icon.ico"), ico_bytes([(s, pngs[s]) for s in ico_sizes]))


if __name__ == "__main__":
    main()
