#!/usr/bin/env python3
"""Draws the package's bitmaps as 24-bit PNG files next to this script: the item-drawing
bitmaps, the Outlook folder glyphs and the palette bitmaps.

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


def fill(pixels, x0, y0, x1, y1, colour):
    """Fills the pixels x0 <= x < x1, y0 <= y < y1 (clipped to the picture)."""
    for y in range(max(y0, 0), min(y1, len(pixels))):
        for x in range(max(x0, 0), min(x1, len(pixels[0]))):
            pixels[y][x] = colour


def frame(pixels, x0, y0, x1, y1, colour):
    fill(pixels, x0, y0, x1, y0 + 1, colour)
    fill(pixels, x0, y1 - 1, x1, y1, colour)
    fill(pixels, x0, y0, x0 + 1, y1, colour)
    fill(pixels, x1 - 1, y0, x1, y1, colour)


def box(pixels, x0, y0, x1, y1, face, edge):
    fill(pixels, x0, y0, x1, y1, face)
    frame(pixels, x0, y0, x1, y1, edge)


def line(pixels, points, colour):
    """A one-pixel line through the points, each step moving one pixel on the longer axis."""
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        steps = max(abs(bx - ax), abs(by - ay), 1)
        for i in range(steps + 1):
            x, y = ax + round((bx - ax) * i / steps), ay + round((by - ay) * i / steps)
            fill(pixels, x, y, x + 1, y + 1, colour)


def strip(glyphs, size):
    """Glyphs side by side: one row of size x size pictures."""
    return [sum((g[y] for g in glyphs), []) for y in range(size)]


# Outlook folder glyphs: twelve 16 x 16 pictures side by side on magenta, which the folder
# picker's image list makes transparent. The order is the picker's image index order.
MAGENTA = (255, 0, 255)


def envelope(g, p):
    box(g, 1, 4, 15, 13, p["paper"], p["edge"])
    line(g, [(1, 4), (8, 9), (14, 4)], p["edge"])


def arrow(g, colour, direction):
    """A small filled arrow in the top right corner pointing up, right or down."""
    if direction == "up":
        for r in range(3):
            fill(g, 12 - r, 1 + r, 13 + r, 2 + r, colour)
        fill(g, 11, 4, 14, 7, colour)
    elif direction == "right":
        for r in range(3):
            fill(g, 13 + r, 2 + r, 14 + r, 7 - r, colour)
        fill(g, 9, 3, 13, 6, colour)
    else:
        fill(g, 11, 0, 14, 3, colour)
        for r in range(3):
            fill(g, 10 + r, 3 + r, 15 - r, 4 + r, colour)


def folder_glyphs(p):
    glyphs = [canvas(16, 16, MAGENTA) for _ in range(12)]
    mail, calendar, contacts, tasks, journal, notes, store, deleted, outbox, sent, inbox, drafts = glyphs
    envelope(mail, p)
    # Calendar: a page with a coloured header band and a grid of days.
    box(calendar, 1, 2, 15, 15, p["paper"], p["edge"])
    fill(calendar, 2, 3, 14, 6, p["accent"])
    for x in (4, 7, 10):
        fill(calendar, x, 7, x + 1, 14, p["grid"])
    for y in (9, 11):
        fill(calendar, 2, y, 14, y + 1, p["grid"])
    # Contacts: a card with a head and shoulders.
    box(contacts, 1, 2, 15, 14, p["card"], p["edge"])
    fill(contacts, 6, 4, 10, 8, p["skin"])
    fill(contacts, 4, 9, 12, 13, p["accent"])
    # Tasks: a clipboard with a tick.
    box(tasks, 2, 2, 14, 15, p["paper"], p["edge"])
    fill(tasks, 5, 1, 11, 3, p["edge"])
    line(tasks, [(4, 8), (6, 11), (11, 5)], p["tick"])
    # Journal: a closed book with a spine.
    box(journal, 2, 1, 14, 15, p["book"], p["edge"])
    fill(journal, 3, 2, 5, 14, p["edge"])
    fill(journal, 7, 4, 12, 5, p["paper"])
    fill(journal, 7, 6, 12, 7, p["paper"])
    # Notes: a yellow note with a folded corner.
    box(notes, 2, 2, 14, 14, p["note"], p["edge"])
    line(notes, [(10, 13), (13, 10)], p["edge"])
    fill(notes, 11, 12, 12, 13, p["edge"])
    # Store: a cabinet of two drawers.
    box(store, 1, 2, 15, 15, p["store"], p["edge"])
    fill(store, 2, 8, 14, 9, p["edge"])
    fill(store, 6, 4, 10, 6, p["paper"])
    fill(store, 6, 11, 10, 13, p["paper"])
    # Deleted items: a bin with a lid.
    fill(deleted, 2, 3, 14, 5, p["edge"])
    fill(deleted, 6, 1, 10, 3, p["edge"])
    box(deleted, 3, 5, 13, 15, p["bin"], p["edge"])
    for x in (5, 8, 11):
        fill(deleted, x, 7, x + 1, 13, p["edge"])
    # Outbox and sent items: a letter with an arrow leaving it.
    envelope(outbox, p)
    arrow(outbox, p["arrow"], "up")
    envelope(sent, p)
    arrow(sent, p["arrow"], "right")
    # Inbox: a tray with an arrow coming in.
    box(inbox, 1, 8, 15, 15, p["tray"], p["edge"])
    fill(inbox, 4, 8, 12, 10, p["edge"])
    arrow(inbox, p["arrow"], "down")
    # Drafts: a page with a pencil across it.
    box(drafts, 2, 1, 12, 15, p["paper"], p["edge"])
    for y in (4, 7, 10):
        fill(drafts, 4, y, 10, y + 1, p["grid"])
    line(drafts, [(8, 14), (14, 8)], p["pencil"])
    line(drafts, [(9, 14), (15, 8)], p["pencil"])
    return glyphs


XP_FOLDERS = {"paper": WHITE, "edge": (88, 88, 88), "accent": (49, 106, 197), "grid": (190, 190, 190),
              "card": (236, 233, 216), "skin": (240, 200, 160), "tick": (0, 128, 0), "book": (153, 102, 51),
              "note": (255, 255, 128), "store": (212, 208, 200), "bin": (200, 200, 200),
              "arrow": (0, 128, 0), "tray": (165, 180, 210), "pencil": (230, 160, 0)}
OFFICE_2003_FOLDERS = dict(XP_FOLDERS, edge=(0, 45, 150), accent=(89, 135, 214), card=(221, 236, 254),
                           store=(158, 190, 245), bin=(195, 218, 249), tray=(129, 169, 226))
write_png("GVOUTLOOKXPFOLDERS", strip(folder_glyphs(XP_FOLDERS), 16))
write_png("GVOUTLOOK2003FOLDERS", strip(folder_glyphs(OFFICE_2003_FOLDERS), 16))


# Palette bitmaps: one picture per component, drawn on a 24-unit grid and scaled to 16, 24 and
# 32 pixels; the resource without a size is the 24-pixel one.
PALETTE_GROUND = (192, 192, 192)
BLUE = (49, 106, 197)
LIGHT = (214, 228, 250)
DARK = (64, 64, 64)
GOLD = (240, 180, 40)


def scaled(size, shapes):
    """Draws shapes given in 24ths: (kind, x0, y0, x1, y1, colour) with kind 'fill' or 'frame'."""
    pixels = canvas(size, size, PALETTE_GROUND)
    for kind, x0, y0, x1, y1, colour in shapes:
        a, b, c, d = (round(v * size / 24) for v in (x0, y0, x1, y1))
        (fill if kind == "fill" else frame)(pixels, a, b, max(c, a + 1), max(d, b + 1), colour)
    return pixels


def page(header):
    """A framed white page with a coloured header band."""
    return [("fill", 2, 3, 22, 22, WHITE), ("fill", 2, 3, 22, 7, header), ("frame", 2, 3, 22, 22, DARK)]


def cylinder(face):
    return [("fill", 5, 6, 19, 20, face), ("fill", 6, 4, 18, 7, LIGHT), ("frame", 5, 4, 19, 21, DARK),
            ("fill", 5, 10, 19, 11, DARK), ("fill", 5, 15, 19, 16, DARK)]


PALETTE = {
    # An in-memory source: a stack of appointment cards.
    "TGVPLANNERSOURCE": [("fill", 6, 3, 21, 12, LIGHT), ("frame", 6, 3, 21, 12, DARK),
                         ("fill", 3, 9, 18, 20, WHITE), ("fill", 3, 9, 6, 20, BLUE),
                         ("frame", 3, 9, 18, 20, DARK)],
    # A dataset source: a database cylinder.
    "TGVDBSOURCE": cylinder(BLUE),
    # An Outlook source: a letter over a calendar page.
    "TGVOUTLOOKSOURCE": page(GOLD) + [("fill", 8, 12, 22, 21, LIGHT), ("frame", 8, 12, 22, 21, DARK),
                                      ("fill", 9, 13, 15, 15, BLUE), ("fill", 15, 13, 21, 15, BLUE)],
    # Day planner: hour rows with one appointment.
    "TGVDAYPLANNER": page(BLUE) + [("fill", 3, y, 21, y + 1, PALETTE_GROUND) for y in (11, 15, 19)]
    + [("fill", 8, 9, 18, 17, GOLD), ("frame", 8, 9, 18, 17, DARK)],
    # Month planner: a grid of weeks.
    "TGVMONTHPLANNER": page(BLUE) + [("fill", x, 7, x + 1, 22, PALETTE_GROUND) for x in (7, 12, 17)]
    + [("fill", 2, y, 22, y + 1, PALETTE_GROUND) for y in (12, 17)] + [("fill", 13, 13, 17, 17, GOLD)],
    # Year planner: twelve little months.
    "TGVYEARPLANNER": [("fill", 2, 3, 22, 22, WHITE), ("frame", 2, 3, 22, 22, DARK)]
    + [("fill", 4 + 6 * col, 5 + 4 * row, 8 + 6 * col, 8 + 4 * row, GOLD if (row, col) == (1, 2) else BLUE)
       for row in range(4) for col in range(3)],
    # Timeline planner: bars along a time axis.
    "TGVTIMELINEPLANNER": page(BLUE) + [("fill", 4, 9, 14, 12, GOLD), ("fill", 9, 13, 20, 16, BLUE),
                                        ("fill", 5, 17, 12, 20, GOLD)],
}
for res, shapes in PALETTE.items():
    write_png(res, scaled(24, shapes))
    for size in (16, 24, 32):
        write_png(res + str(size), scaled(size, shapes))
