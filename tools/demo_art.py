#!/usr/bin/env python3
"""Draws every image of the demo game: the tileset and its water autotile,
character sheets, faces, the window skin and cursors, the title and cut-scene
pictures, the night-sky panorama and the cave mist.

Everything is drawn from simple shapes and fixed random seeds, so the images
are the same on every run and nothing binary is kept in the repository.
Only the standard library is used (PNG through zlib); drawing works on whole
rows of a bytearray so that the demo builds in a few seconds.

    python3 tools/demo_art.py OUT_DATA_DIR

The tile numbers of the tileset are listed in TILES (games/demo/make_sources.py
names them the same way).
"""

import math
import os
import random
import struct
import sys
import zlib

T = 32  # tile size of the demo


class Image:
    """RGBA pixels in one bytearray; colours are (r, g, b) or (r, g, b, a)."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(rgba(fill)) * (w * h))

    def rect(self, x, y, w, h, c):
        x0, y0, x1, y1 = max(0, x), max(0, y), min(self.w, x + w), min(self.h, y + h)
        if x0 >= x1 or y0 >= y1:
            return
        c = rgba(c)
        if c[3] == 255:
            row = bytes(c) * (x1 - x0)
            for yy in range(y0, y1):
                i = (yy * self.w + x0) * 4
                self.px[i:i + len(row)] = row
        else:
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    self.blend(xx, yy, c)

    def blend(self, x, y, c):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        i = (y * self.w + x) * 4
        a = c[3] / 255.0
        da = self.px[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            self.px[i + k] = int((c[k] * a + self.px[i + k] * da * (1 - a)) / oa + 0.5)
        self.px[i + 3] = int(oa * 255 + 0.5)

    def put(self, x, y, c):
        c = rgba(c)
        if c[3] == 255:
            if 0 <= x < self.w and 0 <= y < self.h:
                i = (y * self.w + x) * 4
                self.px[i:i + 4] = bytes(c)
        else:
            self.blend(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c):
        """Filled ellipse drawn as one span per row."""
        for yy in range(int(cy - ry), int(cy + ry) + 2):
            dy = (yy + 0.5 - cy) / ry
            if dy * dy > 1.0:
                continue
            half = rx * math.sqrt(1.0 - dy * dy)
            x0 = int(math.ceil(cx - half - 0.5))
            x1 = int(math.floor(cx + half - 0.5))
            if x1 >= x0:
                self.rect(x0, yy, x1 - x0 + 1, 1, c)

    def png(self):
        stride = self.w * 4
        raw = b"".join(b"\0" + bytes(self.px[y * stride:(y + 1) * stride]) for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 6))
                + chunk(b"IEND", b""))


def rgba(c):
    return (c[0], c[1], c[2], 255) if len(c) == 3 else tuple(c)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


def speckled(img, ox, oy, base, rng, spots=30, spread=0.15):
    img.rect(ox, oy, T, T, base)
    for _ in range(spots):
        x, y = rng.randrange(T), rng.randrange(T)
        img.rect(ox + x, oy + y, 2, 1, shade(base, 1 + rng.uniform(-spread, spread)))


# ---- tileset -----------------------------------------------------------------

GRASS = (74, 140, 66)
DIRT = (150, 116, 74)
STONE = (128, 128, 136)
WOOD = (150, 104, 62)
CAVE = (104, 92, 96)

# Base tile numbers (tile n sits at column n % 8, row n // 8).
TILES = ["grass", "path", "floor", "flowers", "crown", "trunk", "wall", "roof",
         "door", "window", "cave_floor", "cave_wall", "dark", "switch_up", "switch_down", "gate",
         "chest", "chest_open", "well", "fence", "cliff", "beacon", "table", "bed",
         "shelf", "rug", "inner_wall", "cave_mouth", "stone_path", "bush", "sign", "lamp"]


def draw_tile(img, name, ox, oy, rng):
    if name in ("grass", "crown", "trunk", "flowers", "bush", "sign", "fence", "well", "lamp", "cave_mouth"):
        speckled(img, ox, oy, GRASS, rng)
    if name == "path":
        speckled(img, ox, oy, DIRT, rng, 40, 0.1)
    elif name == "floor":
        img.rect(ox, oy, T, T, WOOD)
        for k in range(0, T, 8):
            img.rect(ox, oy + k, T, 1, shade(WOOD, 0.75))
    elif name == "flowers":
        for _ in range(6):
            col = rng.choice([(240, 220, 90), (230, 110, 150), (250, 250, 250)])
            img.ellipse(ox + rng.randrange(5, T - 5), oy + rng.randrange(5, T - 5), 2.4, 2.4, col)
    elif name == "crown":
        for r, f in ((15, 0.55), (13, 0.75), (9, 1.0)):
            img.ellipse(ox + 16, oy + 16, r, r, shade((60, 130, 60), f))
    elif name == "trunk":  # a whole small tree in one tile
        img.ellipse(ox + 16, oy + 28, 10, 3, (40, 70, 40, 160))
        img.rect(ox + 13, oy + 18, 6, 11, (96, 64, 40))
        for r, f, dy in ((14, 0.55, 12), (11, 0.75, 10), (7, 1.0, 8)):
            img.ellipse(ox + 16, oy + dy, r, r * 0.8, shade((60, 130, 60), f))
    elif name in ("wall", "window", "door"):
        img.rect(ox, oy, T, T, (200, 184, 150))
        for k in range(0, T, 8):
            img.rect(ox, oy + k, T, 1, (170, 150, 120))
        img.rect(ox, oy, 3, T, (120, 90, 60))
        if name == "window":
            img.rect(ox + 8, oy + 6, 16, 14, (250, 220, 120))
            img.rect(ox + 15, oy + 6, 2, 14, (90, 60, 40))
            img.rect(ox + 8, oy + 12, 16, 2, (90, 60, 40))
        if name == "door":
            img.rect(ox + 6, oy + 4, 20, 28, (110, 70, 40))
            img.rect(ox + 8, oy + 6, 16, 26, (140, 92, 52))
            img.rect(ox + 20, oy + 18, 3, 3, (230, 200, 90))
    elif name == "roof":
        img.rect(ox, oy, T, T, (150, 60, 50))
        for k in range(0, T, 6):
            img.rect(ox, oy + k, T, 2, (120, 44, 40))
    elif name == "cave_floor":
        speckled(img, ox, oy, CAVE, rng, 40, 0.2)
    elif name == "cave_wall":
        img.rect(ox, oy, T, T, (48, 40, 52))
        for _ in range(4):
            img.ellipse(ox + rng.randrange(T), oy + rng.randrange(T), rng.uniform(5, 9), rng.uniform(3, 5),
                        shade((66, 58, 70), rng.uniform(0.8, 1.2)))
    elif name == "dark":
        img.rect(ox, oy, T, T, (8, 8, 14))
    elif name in ("switch_up", "switch_down"):
        speckled(img, ox, oy, CAVE, rng, 30, 0.2)
        lit = name == "switch_down"
        img.ellipse(ox + 16, oy + 18, 12, 9, (40, 36, 44))
        img.ellipse(ox + 16, oy + (18 if lit else 14), 10, 8, (120, 210, 230) if lit else (150, 146, 160))
    elif name == "gate":
        img.rect(ox, oy, T, T, (60, 56, 70))
        for x in range(3, T, 8):
            img.rect(ox + x, oy, 4, T, (130, 120, 100))
        img.rect(ox, oy + 12, T, 3, (90, 80, 70))
    elif name in ("chest", "chest_open"):
        speckled(img, ox, oy, CAVE, rng, 30, 0.2)
        img.rect(ox + 5, oy + 12, 22, 16, (140, 90, 40))
        img.rect(ox + 5, oy + 18, 22, 2, (220, 180, 70))
        if name == "chest_open":
            img.rect(ox + 5, oy + 6, 22, 6, (100, 64, 30))
            img.rect(ox + 8, oy + 12, 16, 4, (20, 16, 12))
        else:
            img.rect(ox + 5, oy + 8, 22, 5, (160, 104, 48))
    elif name == "well":
        img.ellipse(ox + 16, oy + 18, 14, 11, (120, 120, 130))
        img.ellipse(ox + 16, oy + 18, 9, 7, (30, 50, 90))
    elif name == "fence":
        img.rect(ox, oy + 12, T, 3, (130, 96, 60))
        img.rect(ox, oy + 22, T, 3, (130, 96, 60))
        for x in (4, 26):
            img.rect(ox + x, oy + 8, 3, 22, (110, 80, 50))
    elif name == "cliff":
        img.rect(ox, oy + 12, T, 20, (80, 110, 80))
        img.rect(ox, oy + 12, T, 3, (110, 150, 100))
    elif name == "beacon":
        img.rect(ox, oy, T, T, (90, 90, 100))
        img.rect(ox + 4, oy + 4, 24, 24, (60, 60, 70))
        img.ellipse(ox + 16, oy + 16, 8, 8, (40, 30, 30))
    elif name in ("table", "bed", "shelf", "rug"):
        img.rect(ox, oy, T, T, WOOD)
        for k in range(0, T, 8):
            img.rect(ox, oy + k, T, 1, shade(WOOD, 0.75))
        if name == "table":
            img.rect(ox + 3, oy + 6, 26, 18, (110, 70, 40))
            img.rect(ox + 3, oy + 6, 26, 3, (140, 92, 52))
        elif name == "bed":
            img.rect(ox + 3, oy + 2, 26, 28, (230, 230, 240))
            img.rect(ox + 3, oy + 12, 26, 18, (90, 120, 180))
        elif name == "shelf":
            img.rect(ox + 1, oy, 30, 30, (100, 64, 36))
            for k in (4, 14, 24):
                for x in range(3, 29, 4):
                    img.rect(ox + x, oy + k, 3, 7, rng.choice([(180, 60, 60), (60, 90, 160), (200, 180, 80)]))
        else:
            img.rect(ox + 2, oy + 2, 28, 28, (150, 50, 60))
            img.rect(ox + 6, oy + 6, 20, 20, (190, 150, 70))
    elif name == "inner_wall":
        img.rect(ox, oy, T, T, (170, 150, 120))
        img.rect(ox, oy + 26, T, 6, (110, 80, 50))
    elif name == "cave_mouth":
        img.ellipse(ox + 16, oy + 20, 15, 14, (40, 34, 40))
        img.ellipse(ox + 16, oy + 22, 11, 10, (8, 8, 12))
    elif name == "stone_path":
        img.rect(ox, oy, T, T, STONE)
        for k in range(0, T, 16):
            img.rect(ox, oy + k, T, 1, shade(STONE, 0.7))
            off = 0 if (k // 16) % 2 == 0 else 8
            for x in range(off, T, 16):
                img.rect(ox + x, oy + k, 1, 16, shade(STONE, 0.7))
    elif name == "bush":
        img.ellipse(ox + 16, oy + 20, 14, 10, (50, 110, 50))
        img.ellipse(ox + 12, oy + 16, 6, 5, (70, 140, 70))
    elif name == "sign":
        img.rect(ox + 14, oy + 16, 4, 16, (100, 70, 40))
        img.rect(ox + 4, oy + 6, 24, 12, (170, 130, 80))
    elif name == "lamp":
        img.ellipse(ox + 16, oy + 12, 12, 12, (255, 210, 120, 90))
        img.rect(ox + 14, oy + 12, 4, 20, (40, 40, 48))
        img.rect(ox + 10, oy + 4, 12, 10, (250, 220, 140))


def tileset():
    rng = random.Random(7)
    img = Image(8 * T, (len(TILES) + 7) // 8 * T)
    for n, name in enumerate(TILES):
        draw_tile(img, name, (n % 8) * T, (n // 8) * T, rng)
    return img


def water():
    """Autotile: 3 animation frames of two quarter columns, ten quarter rows
    (five variants: open, shore above/below, shore left/right, outer and
    inner corner)."""
    q = T // 2
    img = Image(3 * T, 10 * q)
    edge = (210, 200, 150)
    for f in range(3):
        for yy in range(10 * q):
            for xx in range(0, T, 4):
                wave = math.sin(xx * 0.45 + yy * 0.3 + f * 2.1)
                img.rect(f * T + xx, yy, 4, 1, (40 + int(18 * wave), 90 + int(22 * wave), 170 + int(30 * wave)))
        for v in range(5):
            for row in range(2):
                for col in range(2):
                    x, y = f * T + col * q, (2 * v + row) * q
                    if v in (1, 3):
                        img.rect(x, y + (0 if row == 0 else q - 3), q, 3, edge)
                    if v in (2, 3):
                        img.rect(x + (0 if col == 0 else q - 3), y, 3, q, edge)
                    if v == 4:
                        img.rect(x + (0 if col == 0 else q - 3), y + (0 if row == 0 else q - 3), 3, 3, edge)
    return img


# ---- characters and faces -------------------------------------------------------

CW, CH = 32, 48  # character cell
DIRS8 = [2, 1, 4, 3, 6, 7, 8, 9]  # row-major: row 0 holds 2 then 1, …
VEC = {2: (0, 1), 1: (-1, 1), 4: (-1, 0), 3: (1, 1), 6: (1, 0), 7: (-1, -1), 8: (0, -1), 9: (1, -1)}
SKIN = (240, 205, 170)

# name: (body colour, hair colour, hat colour or None)
PEOPLE = {
    "hero": ((60, 90, 170), (70, 50, 30), None),
    "elder": ((110, 70, 130), (220, 220, 230), None),
    "child": ((70, 150, 90), (230, 180, 60), None),
    "guard": ((120, 120, 130), (60, 40, 30), (90, 90, 100)),
    "merchant": ((170, 120, 40), (40, 30, 30), (120, 60, 30)),
    "keeper": ((150, 60, 60), (200, 120, 60), None),
    "hermit": ((70, 80, 90), (160, 160, 170), (50, 60, 70)),
}


def figure(img, ox, oy, d, p, body, hair, hat):
    dx, dy = VEC[d]
    stride = (0, 1, 0)[p]
    swing = (-2, 0, 2)[p]
    img.ellipse(ox + 16, oy + 45, 10, 3, (0, 0, 0, 70))
    img.rect(ox + 11 + swing, oy + 36, 4, 9, (50, 50, 70))
    img.rect(ox + 17 - swing, oy + 36, 4, 9, (50, 50, 70))
    img.rect(ox + 9, oy + 22, 14, 16, body)
    img.rect(ox + 9, oy + 22, 14, 2, shade(body, 1.2))
    img.rect(ox + 6, oy + 23 - swing, 3, 10, shade(body, 0.8))
    img.rect(ox + 23, oy + 23 + swing, 3, 10, shade(body, 0.8))
    img.ellipse(ox + 16, oy + 14 - stride, 8.5, 8.5, SKIN)
    img.ellipse(ox + 16 - dx, oy + 10 - stride - (2 if dy < 0 else 0), 9, 5 + (3 if dy < 0 else 0), hair)
    if hat:
        img.rect(ox + 6, oy + 6 - stride, 20, 3, hat)
        img.rect(ox + 9, oy + 1 - stride, 14, 6, hat)
    if dy >= 0 or dx != 0:
        for ex in ((-3, 3) if dx == 0 else (2 * dx,)):
            img.rect(ox + 16 + ex + 2 * dx - 1, oy + 14 - stride + max(dy, 0), 2, 3, (30, 30, 40))


def character_sheet(who):
    """8-direction sheet, 3 walking patterns: 6 columns × 4 rows."""
    body, hair, hat = PEOPLE[who]
    img = Image(6 * CW, 4 * CH)
    for i, d in enumerate(DIRS8):
        row, half = i // 2, i % 2
        for p in range(3):
            figure(img, (half * 3 + p) * CW, row * CH, d, p, body, hair, hat)
    return img


def cat_sheet():
    img = Image(6 * CW, 4 * CH)
    for i, d in enumerate(DIRS8):
        row, half = i // 2, i % 2
        dx, dy = VEC[d]
        for p in range(3):
            ox, oy = (half * 3 + p) * CW, row * CH
            bob = (0, 1, 0)[p]
            img.ellipse(ox + 16, oy + 38 - bob, 9, 6, (200, 130, 60))
            img.ellipse(ox + 16 + 6 * dx, oy + 30 - bob + 2 * dy, 6, 6, (214, 144, 70))
            for ex in (-3, 3):
                img.put(ox + 16 + 6 * dx + ex, oy + 30 - bob + 2 * dy, (40, 120, 40))
            img.rect(ox + 16 - 8 * dx, oy + 30 + (p - 1) * 2, 2, 8, (200, 130, 60))
    return img


def face(who):
    """96 × 96 portrait shown beside the message text."""
    body, hair, hat = PEOPLE[who]
    img = Image(96, 96, (30, 36, 60))
    img.rect(2, 2, 92, 92, (50, 60, 96))
    img.ellipse(48, 96, 38, 22, body)
    img.ellipse(48, 50, 26, 30, SKIN)
    img.ellipse(48, 30, 30, 16, hair)
    if who == "elder":
        img.ellipse(48, 22, 14, 12, hair)
    if hat:
        img.rect(14, 16, 68, 7, hat)
        img.rect(24, 2, 48, 16, hat)
    for ex in (-10, 10):
        img.ellipse(48 + ex, 52, 3.5, 4.5, (30, 30, 40))
        img.rect(48 + ex - 1, 50, 2, 2, (250, 250, 250))
    img.rect(40, 66, 16, 3, (170, 80, 80))
    img.ellipse(30, 62, 5, 3, (240, 160, 150, 120))
    img.ellipse(66, 62, 5, 3, (240, 160, 150, 120))
    return img


# ---- windows -----------------------------------------------------------------------


def window_skin():
    """48 × 48, cut 3 × 3: a dark blue panel with a light edge."""
    img = Image(48, 48)
    img.rect(0, 0, 48, 48, (230, 220, 190, 255))
    img.rect(2, 2, 44, 44, (40, 50, 90, 255))
    img.rect(3, 3, 42, 42, (24, 30, 64, 230))
    return img


def cursor():
    img = Image(48, 48)
    img.rect(0, 0, 48, 48, (255, 240, 180, 90))
    img.rect(2, 2, 44, 44, (255, 240, 180, 60))
    return img


def wait_cursor():
    """Two frames stacked: a small triangle bobbing."""
    img = Image(16, 32)
    for f in range(2):
        for k in range(6):
            img.rect(2 + k, f * 16 + 4 + k + f * 2, 12 - 2 * k, 1, (255, 230, 150))
    return img


# ---- pictures, panorama and fog ---------------------------------------------------


def gradient(w, h, top, bottom):
    img = Image(w, h)
    for y in range(h):
        f = y / max(1, h - 1)
        img.rect(0, y, w, 1, tuple(int(top[k] + (bottom[k] - top[k]) * f) for k in range(3)))
    return img


def stars(img, rng, n, height):
    for _ in range(n):
        b = rng.randrange(140, 256)
        img.rect(rng.randrange(img.w), rng.randrange(height), 1 + rng.randrange(2), 1, (b, b, min(255, b + 20)))


def hills(img, colour, base, amp, f1, f2):
    for x in range(0, img.w, 2):
        h = int(base + amp * math.sin(x * f1) + amp / 2 * math.sin(x * f2 + 1.3))
        img.rect(x, img.h - h, 2, h, colour)


def sky():
    img = gradient(640, 480, (12, 16, 48), (42, 52, 108))
    stars(img, random.Random(11), 260, 400)
    img.ellipse(520, 90, 26, 26, (250, 245, 220))
    img.ellipse(530, 84, 24, 24, (30, 38, 80))
    hills(img, (18, 26, 40), 40, 18, 0.013, 0.041)
    return img


def title_back():
    img = gradient(640, 480, (10, 12, 40), (70, 50, 90))
    stars(img, random.Random(3), 200, 300)
    hills(img, (26, 30, 52), 120, 26, 0.011, 0.037)
    hills(img, (16, 18, 32), 70, 14, 0.023, 0.051)
    # the village: roofs and lit windows on the near hill
    rng = random.Random(4)
    for x in range(60, 600, 70):
        h = rng.randrange(30, 50)
        img.rect(x, 480 - 70 - h, 44, h + 10, (22, 22, 36))
        img.rect(x + 16, 480 - 60 - h // 2, 10, 10, (250, 200, 110))
    return img


def glow():
    """128 × 128 soft round light."""
    img = Image(128, 128)
    for r in range(62, 0, -4):
        a = int(200 * (1 - r / 64.0) ** 1.5) + 6
        img.ellipse(64, 64, r, r, (255, 200, 110, a))
    return img


def star():
    """64 × 64 four-pointed star (turned by the cut scene)."""
    img = Image(64, 64)
    for k in range(30):
        w = max(1, 8 - k // 4)
        img.rect(32 - w // 2, 32 - k, w, 1, (255, 240, 200))
        img.rect(32 - w // 2, 32 + k, w, 1, (255, 240, 200))
        img.rect(32 - k, 32 - w // 2, 1, w, (255, 240, 200))
        img.rect(32 + k, 32 - w // 2, 1, w, (255, 240, 200))
    img.ellipse(32, 32, 8, 8, (255, 255, 240))
    return img


def lantern():
    """48 × 64 the old lantern, for the item picture and the cut scene."""
    img = Image(48, 64)
    img.rect(20, 0, 8, 6, (60, 50, 40))
    img.rect(10, 6, 28, 6, (90, 70, 40))
    img.rect(12, 12, 24, 40, (250, 210, 120, 200))
    img.rect(12, 12, 3, 40, (90, 70, 40))
    img.rect(33, 12, 3, 40, (90, 70, 40))
    img.ellipse(24, 34, 6, 10, (255, 160, 60))
    img.rect(8, 52, 32, 8, (90, 70, 40))
    return img


def mist():
    """Screen-sized and seamless: a few wrapped soft blobs at low alpha."""
    rng = random.Random(5)
    w, h = 640, 480
    img = Image(w, h)
    for _ in range(22):
        bx, by, r = rng.randrange(w), rng.randrange(h), rng.uniform(30, 80)
        for k in range(4, 0, -1):
            for ox in (-w, 0, w):
                for oy in (-h, 0, h):
                    if -r * 2 < bx + ox < w + r * 2 and -r * 2 < by + oy < h + r * 2:
                        img.ellipse(bx + ox, by + oy, r * k / 2, r * k / 3, (220, 228, 240, 18))
    return img


IMAGES = {
    "MapChip/demo_tiles.png": tileset,
    "MapChip/water.png": water,
    "CharaChip/cat.png": cat_sheet,
    "SystemFile/Window.png": window_skin,
    "SystemFile/Cursor.png": cursor,
    "SystemFile/WaitCursor.png": wait_cursor,
    "Picture/night_sky.png": sky,
    "Picture/title.png": title_back,
    "Picture/glow.png": glow,
    "Picture/star.png": star,
    "Picture/lantern.png": lantern,
    "Fog/mist.png": mist,
}
for _who in PEOPLE:
    IMAGES["CharaChip/%s.png" % _who] = (lambda w: lambda: character_sheet(w))(_who)
    IMAGES["Picture/face_%s.png" % _who] = (lambda w: lambda: face(w))(_who)


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        sys.stderr.write("usage: demo_art.py OUT_DATA_DIR\n")
        return 0 if len(argv) == 2 else 2
    for rel, make in IMAGES.items():
        path = os.path.join(argv[1], *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + ".tmp", "wb") as f:
            f.write(make().png())
        os.replace(path + ".tmp", path)
    print("drew %d images into %s" % (len(IMAGES), argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
