#!/usr/bin/env python3
"""Draws the demo game's images: a tileset, two animated autotiles, character
sheets, a shadow, a night-sky panorama and a drifting mist.

Everything is drawn here from simple shapes and a fixed random seed, so the
images are the same on every run and nothing binary is kept in the
repository. `make demo` runs this after `lantern-tool build`:

    python3 tools/demo_art.py OUT_DATA_DIR

writes OUT_DATA_DIR/MapChip/*.png, CharaChip/*.png, Picture/*.png, Fog/*.png.
Only the standard library is used (PNG through zlib).
"""

import math
import os
import random
import struct
import sys
import zlib

T = 32  # tile size of the demo
KEY = (0, 0, 0, 0)  # fully transparent


class Image:
    def __init__(self, w, h, fill=KEY):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3 or c[3] == 255:
                self.px[y * self.w + x] = [c[0], c[1], c[2], 255]
            elif c[3] > 0:
                d = self.px[y * self.w + x]
                a = c[3] / 255.0
                da = d[3] / 255.0
                oa = a + da * (1 - a)
                if oa <= 0:
                    return
                self.px[y * self.w + x] = [
                    int(round((c[i] * a + d[i] * da * (1 - a)) / oa)) for i in range(3)
                ] + [int(round(oa * 255))]

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for yy in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for xx in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx, dy = (xx + 0.5 - cx) / rx, (yy + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    self.put(xx, yy, c)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(bytes(self.px[y * self.w + x]))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3])


# ---- tileset -----------------------------------------------------------------

GRASS = (74, 140, 66)
DIRT = (150, 116, 74)
STONE = (128, 128, 136)


def speckled(img, ox, oy, base, rng, spots=40, spread=0.18):
    img.rect(ox, oy, T, T, base)
    for _ in range(spots):
        x, y = rng.randrange(T), rng.randrange(T)
        img.put(ox + x, oy + y, shade(base, 1 + rng.uniform(-spread, spread)))


def base_tiles():
    """8 tiles across, 3 rows. Tile n sits at column n % 8, row n // 8."""
    rng = random.Random(7)
    img = Image(8 * T, 3 * T)
    at = lambda n: ((n % 8) * T, (n // 8) * T)
    # 0 grass, 1 path, 2 stone floor, 3 flowers
    speckled(img, *at(0), GRASS, rng)
    speckled(img, *at(1), DIRT, rng, 60, 0.12)
    ox, oy = at(2)
    img.rect(ox, oy, T, T, STONE)
    for k in range(0, T, 16):
        img.rect(ox, oy + k, T, 1, shade(STONE, 0.7))
        off = 0 if (k // 16) % 2 == 0 else 8
        for x in range(off, T, 16):
            img.rect(ox + x, oy + k, 1, 16, shade(STONE, 0.7))
    speckled(img, *at(3), GRASS, rng)
    ox, oy = at(3)
    for _ in range(6):
        x, y = rng.randrange(4, T - 4), rng.randrange(4, T - 4)
        col = rng.choice([(240, 220, 90), (230, 110, 150), (250, 250, 250)])
        img.ellipse(ox + x, oy + y, 2.2, 2.2, col)
    # 4 tree crown (above everything), 5 tree trunk on grass
    ox, oy = at(4)
    for r, f in ((15, 0.55), (13, 0.75), (9, 1.0)):
        img.ellipse(ox + 16, oy + 16, r, r, shade((60, 130, 60), f))
    speckled(img, *at(5), GRASS, rng)
    ox, oy = at(5)
    img.ellipse(ox + 16, oy + 26, 11, 4, (40, 70, 40, 160))
    img.rect(ox + 12, oy, 8, 26, (96, 64, 40))
    img.rect(ox + 12, oy, 2, 26, (120, 84, 52))
    # 6 rock wall, 7 lamp post foot (row-ordered), 8 lamp post head (above)
    ox, oy = at(6)
    img.rect(ox, oy, T, T, (92, 86, 80))
    for _ in range(5):
        img.ellipse(ox + rng.randrange(T), oy + rng.randrange(T), rng.uniform(4, 8), rng.uniform(3, 5),
                    shade((110, 104, 96), rng.uniform(0.8, 1.2)))
    ox, oy = at(7)
    img.rect(ox + 14, oy, 4, 28, (40, 40, 48))
    img.rect(ox + 10, oy + 26, 12, 6, (56, 56, 64))
    ox, oy = at(8)
    img.ellipse(ox + 16, oy + 18, 12, 12, (255, 210, 120, 70))
    img.rect(ox + 10, oy + 12, 12, 12, (250, 220, 140))
    img.rect(ox + 10, oy + 10, 12, 2, (40, 40, 48))
    img.rect(ox + 14, oy + 24, 4, 8, (40, 40, 48))
    # 9 tall grass (half-hides who stands in it), 10 bush, 11 fence
    ox, oy = at(9)
    for x in range(0, T, 3):
        h = rng.randrange(10, 20)
        img.rect(ox + x, oy + T - h, 2, h, shade((60, 150, 60), rng.uniform(0.8, 1.2)))
    ox, oy = at(10)
    img.ellipse(ox + 16, oy + 20, 14, 10, (50, 110, 50))
    img.ellipse(ox + 12, oy + 16, 6, 5, (70, 140, 70))
    ox, oy = at(11)
    img.rect(ox, oy + 12, T, 3, (130, 96, 60))
    img.rect(ox, oy + 22, T, 3, (130, 96, 60))
    for x in (4, 26):
        img.rect(ox + x, oy + 8, 3, 22, (110, 80, 50))
    # 12 cliff edge: the ground begins below the night sky (the panorama
    # shows through the clear top)
    ox, oy = at(12)
    img.rect(ox, oy + 12, T, 20, STONE)
    img.rect(ox, oy + 12, T, 3, shade(STONE, 1.3))
    # 13 stairs
    ox, oy = at(13)
    for k in range(4):
        img.rect(ox, oy + 8 * k, T, 8, shade(STONE, 1.1 - 0.1 * k))
        img.rect(ox, oy + 8 * k + 7, T, 1, shade(STONE, 0.6))
    return img


def autotile(frames, draw_quarter):
    """An autotile image: `frames` columns of two quarter cells (T/2 square),
    ten quarter rows = five variants of two rows."""
    q = T // 2
    img = Image(frames * T, 10 * q)
    for f in range(frames):
        for v in range(5):
            for row in range(2):
                for col in range(2):
                    draw_quarter(img, f * T + col * q, (2 * v + row) * q, f, v, col, row)
    return img


def water_quarter(img, x, y, f, v, col, row):
    """Variants: 0 open water, 1 shore above/below, 2 shore left/right,
    3 outer corner, 4 inner corner."""
    q = T // 2
    for yy in range(q):
        for xx in range(q):
            wave = math.sin((x % T + xx) * 0.45 + (y + yy) * 0.3 + f * 2.1)
            c = (40 + int(18 * wave), 90 + int(22 * wave), 170 + int(30 * wave))
            img.put(x + xx, y + yy, c)
    edge = (210, 200, 150)
    if v == 1:
        img.rect(x, y + (0 if row == 0 else q - 3), q, 3, edge)
    elif v == 2:
        img.rect(x + (0 if col == 0 else q - 3), y, 3, q, edge)
    elif v == 3:
        img.rect(x, y + (0 if row == 0 else q - 3), q, 3, edge)
        img.rect(x + (0 if col == 0 else q - 3), y, 3, q, edge)
    elif v == 4:
        img.rect(x + (0 if col == 0 else q - 3), y + (0 if row == 0 else q - 3), 3, 3, edge)


def lava_quarter(img, x, y, f, v, col, row):
    """Glowing embers: the same five variants with a dark crust."""
    q = T // 2
    for yy in range(q):
        for xx in range(q):
            glow = math.sin((x % T + xx) * 0.7 - (y + yy) * 0.5 + f * 1.6) * 0.5 + 0.5
            img.put(x + xx, y + yy, (200 + int(55 * glow), 60 + int(120 * glow), 20))
    crust = (60, 30, 24)
    if v in (1, 3):
        img.rect(x, y + (0 if row == 0 else q - 4), q, 4, crust)
    if v in (2, 3):
        img.rect(x + (0 if col == 0 else q - 4), y, 4, q, crust)
    if v == 4:
        img.rect(x + (0 if col == 0 else q - 4), y + (0 if row == 0 else q - 4), 4, 4, crust)


# ---- characters --------------------------------------------------------------

CW, CH = 32, 48  # character cell
DIRS8 = [2, 1, 4, 3, 6, 7, 8, 9]  # row-major: row 0 holds 2 then 1, …
VEC = {2: (0, 1), 1: (-1, 1), 4: (-1, 0), 3: (1, 1), 6: (1, 0), 7: (-1, -1), 8: (0, -1), 9: (1, -1)}


def figure(img, ox, oy, d, p, body, hair):
    dx, dy = VEC[d]
    stride = (0, 1, 0)[p] if p < 3 else 0
    swing = (-2, 0, 2)[p]
    # legs
    img.rect(ox + 11 + swing, oy + 36, 4, 10, (50, 50, 70))
    img.rect(ox + 17 - swing, oy + 36, 4, 10, (50, 50, 70))
    # body
    img.rect(ox + 9, oy + 22, 14, 16, body)
    img.rect(ox + 9, oy + 22, 14, 2, shade(body, 1.2))
    # arms
    img.rect(ox + 6, oy + 23 - swing, 3, 10, shade(body, 0.8))
    img.rect(ox + 23, oy + 23 + swing, 3, 10, shade(body, 0.8))
    # head
    img.ellipse(ox + 16, oy + 14 - stride, 8.5, 8.5, (240, 205, 170))
    img.ellipse(ox + 16 - dx, oy + 10 - stride - (2 if dy < 0 else 0), 9, 5 + (3 if dy < 0 else 0), hair)
    if dy >= 0 or dx != 0:  # face visible: two eyes shifted toward the facing
        for ex in ((-3, 3) if dx == 0 else (2 * dx,)):
            img.rect(ox + 16 + ex + 2 * dx - 1, oy + 14 - stride + max(dy, 0), 2, 3, (30, 30, 40))


def character_sheet(body, hair):
    """8-direction sheet, 3 walking patterns: 6 columns × 4 rows."""
    img = Image(6 * CW, 4 * CH)
    for i, d in enumerate(DIRS8):
        row, half = i // 2, i % 2
        for p in range(3):
            figure(img, (half * 3 + p) * CW, row * CH, d, p, body, hair)
    return img


def cat_sheet():
    img = Image(6 * CW, 4 * CH)
    for i, d in enumerate(DIRS8):
        row, half = i // 2, i % 2
        dx, dy = VEC[d]
        for p in range(3):
            ox, oy = (half * 3 + p) * CW, row * CH
            bob = (0, 1, 0)[p]
            img.ellipse(ox + 16, oy + 38 - bob, 9, 6, (60, 60, 66))
            img.ellipse(ox + 16 + 6 * dx, oy + 30 - bob + 2 * dy, 6, 6, (70, 70, 76))
            for ex in (-3, 3):
                img.put(ox + 16 + 6 * dx + ex, oy + 30 - bob + 2 * dy, (240, 220, 80))
            img.rect(ox + 16 - 8 * dx, oy + 30 + (p - 1) * 2, 2, 8, (60, 60, 66))
    return img


def shadow_sheet():
    """Shadow cells for 8-direction characters: 6 columns × 4 rows."""
    img = Image(6 * 24, 4 * 10)
    for r in range(4):
        for c in range(6):
            img.ellipse(c * 24 + 12, r * 10 + 5, 11, 4.5, (0, 0, 0, 110))
    return img


# ---- panorama and fog ----------------------------------------------------------


def sky():
    rng = random.Random(11)
    img = Image(640, 480)
    for y in range(480):
        f = y / 479.0
        c = (int(12 + 30 * f), int(16 + 36 * f), int(48 + 60 * f))
        for x in range(640):
            img.px[y * 640 + x] = [c[0], c[1], c[2], 255]
    for _ in range(260):
        x, y = rng.randrange(640), rng.randrange(400)
        b = rng.randrange(140, 256)
        img.put(x, y, (b, b, min(255, b + 20)))
    img.ellipse(520, 90, 26, 26, (250, 245, 220))
    img.ellipse(530, 84, 24, 24, (30, 38, 80))
    for x in range(640):  # far hills
        h = int(40 + 18 * math.sin(x * 0.013) + 10 * math.sin(x * 0.041 + 1.3))
        for y in range(480 - h, 480):
            img.px[y * 640 + x] = [18, 26, 40, 255]
    return img


def mist():
    """Screen-sized, so that one wrapped copy covers the screen; it repeats
    seamlessly (distances wrap around)."""
    rng = random.Random(5)
    w, h = 640, 480
    img = Image(w, h)
    blobs = [(rng.randrange(w), rng.randrange(h), rng.uniform(20, 60)) for _ in range(16)]
    for y in range(h):
        for x in range(w):
            a = 0.0
            for bx, by, r in blobs:
                ddx = min(abs(x - bx), w - abs(x - bx))
                ddy = min(abs(y - by), h - abs(y - by))
                if ddx < 3 * r and ddy < 3 * r:
                    a += math.exp(-(ddx * ddx + ddy * ddy) / (2 * r * r))
            v = min(1.0, a * 0.5)
            img.px[y * w + x] = [220, 228, 240, int(170 * v)]
    return img


IMAGES = {
    "MapChip/demo_tiles.png": base_tiles,
    "MapChip/water.png": lambda: autotile(3, water_quarter),
    "MapChip/embers.png": lambda: autotile(4, lava_quarter),
    "CharaChip/hero.png": lambda: character_sheet((60, 90, 170), (70, 50, 30)),
    "CharaChip/keeper.png": lambda: character_sheet((150, 60, 60), (200, 200, 210)),
    "CharaChip/child.png": lambda: character_sheet((70, 150, 90), (230, 180, 60)),
    "CharaChip/cat.png": cat_sheet,
    "CharaChip/shadow.png": shadow_sheet,
    "Picture/night_sky.png": sky,
    "Fog/mist.png": mist,
}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: demo_art.py OUT_DATA_DIR\n")
        return 2
    for rel, make in IMAGES.items():
        path = os.path.join(argv[1], *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = make().png()
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    print("drew %d images into %s" % (len(IMAGES), argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
