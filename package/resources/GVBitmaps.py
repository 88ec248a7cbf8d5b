#!/usr/bin/env python3
"""Draws the package's item-drawing bitmaps as 24-bit PNG files next to this script.

Run it again after changing a picture; the build embeds the PNG files it finds here.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, pixels):
    """pixels: rows of (r, g, b) tuples, top row first."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(png)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def mirrored(pixels):
    return [list(reversed(row)) for row in pixels]


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FRAME = (128, 128, 128)
TAG = (255, 255, 225)
GROUND = (240, 240, 240)
ARROW = (64, 64, 64)

# Glow: two warm rows over a darker one, 4 x 3.
write_png("GVGLOW", [[(255, 199, 60)] * 4, [(255, 200, 60)] * 4, [(230, 139, 44)] * 4])

# Tentative: blue with a two-pixel white stripe from bottom left to top right, 8 x 8.
write_png("GVOUTOFOFFICE",
          [[WHITE if (x + y) % 8 in (7, 0) else (0, 0, 255) for x in range(8)] for y in range(8)])

# More-items marker: a framed tag with a dark triangle pointing down, 15 x 7.
more = canvas(15, 7, TAG)
for x in range(15):
    more[0][x] = more[6][x] = FRAME
for y in range(7):
    more[y][0] = more[y][14] = FRAME
for row, (a, b) in enumerate([(2, 8), (3, 7), (4, 6), (5, 5)]):
    for x in range(a, b + 1):
        more[1 + row][x] = BLACK
write_png("GVMORELTR", more)
write_png("GVMORERTL", mirrored(more))

# Bar arrows: a small dark arrow on a light ground, 20 x 8, towards the leading side.
up = canvas(20, 8, GROUND)
for row in range(4):
    for x in range(6 - row, 7 + row):
        up[2 + row][x] = ARROW
write_png("GVBARUPLEFT", up)
write_png("GVBARUPRIGHT", mirrored(up))
down = list(reversed(up))
write_png("GVBARDOWNLEFT", down)
write_png("GVBARDOWNRIGHT", mirrored(down))
