#!/usr/bin/env python3
"""Draws the maker's logo, resources/logo.png (640 x 339 pixels, RGBA, transparent background).

The picture is a green and grey "V" over a wave, beside the word mark "VELMOR" and the line
"IT · HOLMTAL". Every shape is a stroked line or arc of rounded ends, drawn by its distance
field: a pixel's coverage is how far its centre lies inside the stroke, which gives smooth
edges without supersampling. Only the standard library is used, so the picture can be drawn
again anywhere and comes out byte for byte the same.
"""
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 640, 339
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "logo.png")

GREEN = (0x52, 0x9F, 0x35)
GREY = (0x8C, 0x8F, 0x8B)
DARK = (0x4A, 0x4D, 0x49)


class Segment:
    """A straight stroke from (ax, ay) to (bx, by) with round ends; r is half its width."""

    def __init__(self, ax, ay, bx, by, r):
        self.ax, self.ay, self.bx, self.by, self.r = ax, ay, bx, by, r
        self.box = (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)

    def distance(self, x, y):
        dx, dy = self.bx - self.ax, self.by - self.ay
        px, py = x - self.ax, y - self.ay
        length2 = dx * dx + dy * dy
        t = max(0.0, min(1.0, (px * dx + py * dy) / length2)) if length2 else 0.0
        return math.hypot(px - t * dx, py - t * dy) - self.r


class Arc:
    """A stroke along the circle around (cx, cy) of radius `rad`, clockwise on screen from angle
    a0 to a1 (degrees, 0 pointing right, 90 down), with round ends; r is half its width."""

    def __init__(self, cx, cy, rad, a0, a1, r):
        self.cx, self.cy, self.rad, self.r = cx, cy, rad, r
        self.a0, self.a1 = math.radians(a0), math.radians(a1)
        self.ends = [(cx + rad * math.cos(a), cy + rad * math.sin(a)) for a in (self.a0, self.a1)]
        self.box = (cx - rad - r, cy - rad - r, cx + rad + r, cy + rad + r)

    def distance(self, x, y):
        a = math.atan2(y - self.cy, x - self.cx)
        span = (self.a1 - self.a0) % (2 * math.pi) or 2 * math.pi
        if (a - self.a0) % (2 * math.pi) <= span:
            return abs(math.hypot(x - self.cx, y - self.cy) - self.rad) - self.r
        return min(math.hypot(x - ex, y - ey) for ex, ey in self.ends) - self.r


# The strokes of the capital letters used, in a cell `w` wide and `h` high at (x, y).
def letter(ch, x, y, w, h, r):
    m = y + h / 2
    if ch == "V":
        return [Segment(x, y, x + w / 2, y + h, r), Segment(x + w / 2, y + h, x + w, y, r)]
    if ch == "E":
        return [Segment(x, y, x, y + h, r), Segment(x, y, x + w, y, r),
                Segment(x, m, x + w * 0.8, m, r), Segment(x, y + h, x + w, y + h, r)]
    if ch == "L":
        return [Segment(x, y, x, y + h, r), Segment(x, y + h, x + w, y + h, r)]
    if ch == "M":
        return [Segment(x, y + h, x, y, r), Segment(x, y, x + w / 2, y + h * 0.62, r),
                Segment(x + w / 2, y + h * 0.62, x + w, y, r), Segment(x + w, y, x + w, y + h, r)]
    if ch == "O":  # a stadium: two half circles joined by straight sides
        k = w / 2
        return [Arc(x + k, y + k, k, 180, 360, r), Arc(x + k, y + h - k, k, 0, 180, r),
                Segment(x, y + k, x, y + h - k, r), Segment(x + w, y + k, x + w, y + h - k, r)]
    if ch == "R":
        b = h * 0.27  # radius of the bowl
        return [Segment(x, y + h, x, y, r), Segment(x, y, x + w - b, y, r),
                Arc(x + w - b, y + b, b, 270, 90, r), Segment(x + w - b, y + 2 * b, x, y + 2 * b, r),
                Segment(x + w * 0.45, y + 2 * b, x + w, y + h, r)]
    if ch == "I":
        return [Segment(x + w / 2, y, x + w / 2, y + h, r)]
    if ch == "T":
        return [Segment(x, y, x + w, y, r), Segment(x + w / 2, y, x + w / 2, y + h, r)]
    if ch == "H":
        return [Segment(x, y, x, y + h, r), Segment(x + w, y, x + w, y + h, r), Segment(x, m, x + w, m, r)]
    if ch == "A":
        return [Segment(x, y + h, x + w / 2, y, r), Segment(x + w / 2, y, x + w, y + h, r),
                Segment(x + w * 0.2, y + h * 0.64, x + w * 0.8, y + h * 0.64, r)]
    if ch == "·":
        return [Segment(x + w / 2, m, x + w / 2, m, r * 1.2)]
    return []


def word(text, x, y, w, h, gap, r, widths=None):
    shapes = []
    for ch in text:
        cw = (widths or {}).get(ch, w)
        shapes += letter(ch, x, y, cw, h, r)
        x += cw + gap
    return shapes, x - gap


def wave(x, y, r, count, half):
    """A gentle wave of `count` quarter-circle arcs of radius r, starting at (x, y) with a crest."""
    k = r * math.sqrt(0.5)
    shapes = []
    for i in range(count):
        if i % 2 == 0:  # a crest: the top quarter of a circle below
            shapes.append(Arc(x + k, y + k, r, 225, 315, half))
        else:  # a trough: the bottom quarter of a circle above
            shapes.append(Arc(x + k, y - k, r, 45, 135, half))
        x += 2 * k
    return shapes


def layers():
    # The mark: a "V" whose right arm is grey, above a wave.
    mark_green = [Segment(32, 40, 114, 232, 19)]
    mark_grey = [Segment(114, 232, 196, 40, 19)]
    waves = wave(14, 292, 36, 4, 7)
    # The word mark.
    name, right = word("VELMOR", 252, 96, 46, 84, 14, 8, {"E": 40, "L": 38, "M": 54, "O": 50, "R": 44})
    line, _ = word("IT·HOLMTAL", 254, 230, 22, 36, 10, 4, {"I": 6, "·": 8, "O": 26, "M": 28, "A": 24})
    rule = [Segment(254, 208, right, 208, 3)]
    return [(GREEN, mark_green), (GREY, mark_grey), (GREY, waves), (DARK, name), (GREEN, rule), (GREY, line)]


def render():
    # Straight RGBA, the colours of later layers over earlier ones.
    pixels = [[(0, 0, 0, 0.0)] * WIDTH for _ in range(HEIGHT)]
    for colour, shapes in layers():
        cover = {}
        for s in shapes:
            x0, y0, x1, y1 = s.box
            for py in range(max(0, int(y0) - 1), min(HEIGHT, int(math.ceil(y1)) + 2)):
                for px in range(max(0, int(x0) - 1), min(WIDTH, int(math.ceil(x1)) + 2)):
                    a = max(0.0, min(1.0, 0.5 - s.distance(px + 0.5, py + 0.5)))
                    if a > cover.get((px, py), 0.0):
                        cover[(px, py)] = a
        for (px, py), a in cover.items():
            r, g, b, under = pixels[py][px]
            out = a + under * (1 - a)
            mix = [(c * a + u * under * (1 - a)) / out for c, u in zip(colour, (r, g, b))]
            pixels[py][px] = (*mix, out)
    return pixels


def png(pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((round(r), round(g), round(b), round(a * 255)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png(render()))
    print(os.path.normpath(OUT))
