#!/usr/bin/env python3
"""Writes GAEB 2000 bills whose long texts carry many or huge PNG pictures, for measuring the
picture path of the conversion:

    python3 scripts/gen_picture_bill.py OUTDIR
    python3 scripts/gen_picture_bill.py --seeds fuzz/corpus/png

OUTDIR receives these files, each a small file that declares far more pixels than it holds:
  pictures-300.p83  300 different 1-bit 1000 x 1000 pictures (about 146 KB)
  bomb-1.p83        one 1-bit 10000 x 10000 picture (about 25 KB)
  bombs-40.p83      40 different 1-bit 10000 x 10000 pictures (about 981 KB)
  bad-40.p83        40 copies of one 10000 x 10000 picture whose image data is cut off
  slow-55.p83       55 different 1-bit 5000 x 5000 pictures whose pixels compress poorly
                    (about 1 MB): the slowest pictures per byte that were found
  bound.p83         a 2 x 2 picture, then twice one 1-bit 5000 x 5000 picture of about 3 KB,
                    more than the writer's pixel bound allows for it (tests/data/png/ holds
                    a copy for the tests)
and these bills of ordinary pictures, one per position, that must all print:
  sketches-rgb-200.p83   200 different 800 x 600 RGB sketches (lines, hatching, dimensions and
                         lettering) of about 7 KB each
  sketches-1bit-200.p83  the same 200 sketches as 1-bit grey PNGs (about 2.4 KB each)
  scans-8.p83            8 different A4 drawings scanned at 300 dpi, 2480 x 3508 8-bit grey, of
                         about 30 KB each
  damaged-20.p83         a damaged 4400 x 4400 RGB picture whose image data break off after three
                         rows, then 20 of the RGB sketches
and these, each just under 1 MB, the most work a file of that size can ask for under the
pictures' bounds:
  asis-335.p83       335 different blank 1-bit 3160 x 3160 pictures (just under the 10 million
                     pixels any picture may have), which go into the PDF as they are
  asis-rgb-13.p83    13 different white RGB 3160 x 3160 pictures, compressed as far as zlib goes
  slow-alpha-45.p83  45 different 2000 x 2000 slow pictures with alpha, which have to be decoded
With --seeds, the folder receives the pictures of these shapes as PNG files instead, small
enough to seed fuzz_png (tests/data/png/ holds copies of the sketch, scan and damaged ones).
The bombs are white with one black pixel that tells them apart. The same call always gives the
same files. The bills are for measuring only and are not committed.
"""

import argparse
import os
import random
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_1bit(side, dot, cut=False):
    """A 1-bit palette picture, white with one black pixel at (`dot`, `dot`). White is
    palette entry 0, so the image data is almost all zero bytes and compresses about 1000-fold."""
    stride = (side + 7) // 8
    white = b"\x00" * (1 + stride)
    marked = bytearray(white)
    marked[1 + dot // 8] = 0x80 >> (dot % 8)
    z = zlib.compressobj(9)
    parts = []
    for y in range(side):
        parts.append(z.compress(bytes(marked) if y == dot else white))
    parts.append(z.flush())
    data = b"".join(parts)
    if cut:
        data = data[:-8]  # the end of the stream and its checksum are missing
    ihdr = struct.pack(">IIBBBBB", side, side, 1, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", b"\xff\xff\xff\x00\x00\x00") +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def png_slow(side, residual, colour_type=0):
    """A picture whose every row is filtered with the average of left and above and the same
    residual byte: the data compress about 1000-fold, but the pixels they give look like noise,
    which the writer's compression takes longest over. 1-bit grey, or with colour type 4 grey
    and alpha of 8 bits, which has to be decoded."""
    depth = 8 if colour_type == 4 else 1
    stride = (side * depth * (2 if colour_type == 4 else 1) + 7) // 8
    row = b"\x03" + bytes([residual]) * stride
    z = zlib.compressobj(9)
    data = b"".join(z.compress(row) for _ in range(side)) + z.flush()
    ihdr = struct.pack(">IIBBBBB", side, side, depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


def png_white_rgb(side, dot):
    """A white RGB picture with one black pixel at (dot, dot), compressed as far as zlib goes."""
    white = b"\x00" + b"\xff" * (3 * side)
    marked = bytearray(white)
    marked[1 + 3 * dot:4 + 3 * dot] = b"\x00\x00\x00"
    z = zlib.compressobj(9)
    data = b"".join(z.compress(bytes(marked) if y == dot else white) for y in range(side))
    ihdr = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data + z.flush()) +
            chunk(b"IEND", b""))


class Canvas:
    """The drawn pixels of a white picture, row by row as {column: colour}; colour 1 is black,
    2 blue and 3 red."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rows = [dict() for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x] = c

    def line(self, x0, y0, x1, y1, c, t=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            for k in range(t):
                if dx >= -dy:
                    self.dot(x0, y0 + k, c)
                else:
                    self.dot(x0 + k, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, x, y, w, h, c, t=1):
        self.line(x, y, x + w, y, c, t)
        self.line(x, y + h, x + w, y + h, c, t)
        self.line(x, y, x, y + h, c, t)
        self.line(x + w, y, x + w, y + h, c, t)

    def circle(self, cx, cy, r, c):
        x, y, d = r, 0, 1 - r
        while x >= y:
            for a, b in ((x, y), (y, x), (-y, x), (-x, y), (-x, -y), (-y, -x), (y, -x), (x, -y)):
                self.dot(cx + a, cy + b, c)
            y += 1
            if d < 0:
                d += 2 * y + 1
            else:
                x -= 1
                d += 2 * (y - x) + 1

    def text(self, x, y, txt, c, scale):
        for ch in txt:
            for gy, bits in enumerate(FONT.get(ch, ())):
                for gx in range(5):
                    if bits >> (4 - gx) & 1:
                        for a in range(scale):
                            for b in range(scale):
                                self.dot(x + gx * scale + a, y + gy * scale + b, c)
            x += 6 * scale


# Letters of 5 x 7 pixels; made up, but with the density of a real drawing's lettering.
_glyphs = random.Random(7)
FONT = {ch: [_glyphs.randrange(1, 32) for _ in range(7)]
        for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-:/="}
WORDS = ["WAND", "DECKE", "STUETZE", "TRAEGER", "FENSTER", "TUER", "SCHNITT", "ANSICHT", "DETAIL",
         "BEWEHRUNG", "DAEMMUNG", "ESTRICH", "PUTZ", "FUGE", "ANKER", "BLECH", "HOLZ", "BETON C25/30"]


def sketch(seed):
    """An 800 x 600 detail sketch: frame, title block, outlines with hatching and dimension
    lines, circles, and labelled leader lines; each seed gives another drawing."""
    r = random.Random(seed)
    c = Canvas(800, 600)
    W, H = c.w, c.h
    c.rect(10, 10, W - 20, H - 20, 1, 2)
    c.rect(W - 270, H - 80, 260, 70, 1)
    c.line(W - 270, H - 45, W - 10, H - 45, 1)
    c.text(W - 262, H - 70, "POS %d DETAIL %d" % (seed % 997, seed), 1, 1)
    c.text(W - 262, H - 35, "M 1:%d  %02d.%02d.2024" % (r.choice([10, 20, 50]), r.randint(1, 28),
                                                      r.randint(1, 12)), 1, 1)
    for _ in range(r.randint(4, 7)):
        x, y = r.randint(40, W - 300), r.randint(40, H - 200)
        w, h = r.randint(40, 250), r.randint(30, 160)
        c.rect(x, y, w, h, 1, r.choice([1, 2, 3]))
        if r.random() < 0.5:
            step = r.choice([6, 8, 10])
            for k in range(0, w + h, step):
                c.line(x + max(0, k - h), y + min(h, k), x + min(w, k), y + max(0, k - w), 1)
        yy = y - 12
        c.line(x, yy, x + w, yy, 2)
        c.line(x, yy - 4, x, yy + 4, 2)
        c.line(x + w, yy - 4, x + w, yy + 4, 2)
        c.text(x + w // 2 - 10, yy - 10, str(r.randint(10, 999)), 2, 1)
    for _ in range(r.randint(1, 3)):
        c.circle(r.randint(60, W - 60), r.randint(60, H - 60), r.randint(8, 50), 3)
    for _ in range(r.randint(3, 6)):
        x, y = r.randint(30, W - 200), r.randint(30, H - 40)
        c.line(x, y, x + r.randint(-80, 80), y + r.randint(-60, 60), 1)
        c.text(x + 4, y - 12, r.choice(WORDS), 1, 1)
    return c


def enlarged(c, w, h, f, x0, y0):
    """A w x h canvas with the drawing of c f times as large at (x0, y0), all black."""
    big = Canvas(w, h)
    for y, row in enumerate(c.rows):
        for x in row:
            for a in range(f):
                for b in range(f):
                    big.dot(x0 + f * x + a, y0 + f * y + b, 1)
    return big


def scan(seed):
    """An A4 page scanned at 300 dpi: a sketch drawn three times as large, and a parts list."""
    r = random.Random(seed)
    c = enlarged(sketch(seed), 2480, 3508, 3, 120, 150)
    for k in range(12):
        c.text(150, 2100 + k * 30, " ".join(r.choice(WORDS) for _ in range(r.randint(3, 7))), 1, 3)
    return c


RGB = {1: b"\x00\x00\x00", 2: b"\x20\x40\xc0", 3: b"\xc0\x20\x20"}


def rgb_rows(c):
    white = b"\x00" + b"\xff" * (3 * c.w)
    for row in c.rows:
        b = bytearray(white)
        for x, col in row.items():
            b[1 + 3 * x:4 + 3 * x] = RGB[col]
        yield bytes(b)


def grey_rows(c, depth):
    """Unfiltered rows of a grey picture of depth 1 or 8: the drawing black on white."""
    stride = (c.w * depth + 7) // 8
    white = b"\x00" + b"\xff" * stride
    for row in c.rows:
        b = bytearray(white)
        for x in row:
            if depth == 8:
                b[1 + x] = 0
            else:
                b[1 + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
        yield bytes(b)


def png_of(w, h, depth, colour_type, rows, cut_after=None):
    """A PNG of unfiltered rows; with cut_after, the image data end after that many rows, as
    in a file whose transfer broke off."""
    z = zlib.compressobj(9)
    parts = []
    for y, row in enumerate(rows):
        if y == cut_after:
            parts.append(z.flush(zlib.Z_SYNC_FLUSH))
            break
        parts.append(z.compress(row))
    else:
        parts.append(z.flush())
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"".join(parts)) +
            chunk(b"IEND", b""))


def sketch_rgb(seed):
    return png_of(800, 600, 8, 2, rgb_rows(sketch(seed)))


def sketch_1bit(seed):
    return png_of(800, 600, 1, 0, grey_rows(sketch(seed), 1))


def scan_grey(seed):
    return png_of(2480, 3508, 8, 0, grey_rows(scan(seed), 8))


def damaged_rgb():
    """A 4400 x 4400 RGB picture whose image data break off after three rows."""
    white = b"\x00" + b"\xff" * (3 * 4400)
    return png_of(4400, 4400, 8, 2, (white for _ in range(4400)), cut_after=3)


def rtf_picture(png):
    hexed = png.hex()
    lines = [hexed[i:i + 128] for i in range(0, len(hexed), 128)]
    return "{\\pict\\pngblip\\picwgoal2400\\pichgoal2400\r\n" + "\r\n".join(lines) + "}"


def bill(name, pictures):
    """A bill with one position per picture; the picture is the position's long text."""
    w = ["#begin[GAEB]", " #begin[GAEBInfo]", "  [ProgSystem]gen_picture_bill.py[end]",
         "  [Zeichensatz]ANSI[end]", " #end[GAEBInfo]", " #begin[PrjInfo]",
         "  [Name]%s[end]" % name, "  [Bez]Bilder[end]", " #end[PrjInfo]", " #begin[Vergabe]",
         "  [DP]83[end]", "  #begin[LV]", "   #begin[LVInfo]", "    [Name]01[end]",
         "    [Bez]Bilder[end]", "    #begin[LVGlied]", "     [Typ]Position[end]",
         "     [Laenge]4[end]", "    #end[LVGlied]", "   #end[LVInfo]"]
    for i, png in enumerate(pictures):
        w += ["   #begin[Position]", "    [OZ]%4d[end]" % (i + 1), "    [Menge]1,000[end]",
              "    [ME]St[end]", "    #begin[Beschreibung]", "     [Kurztext]Bild %d[end]" % (i + 1),
              "     [Langtext]{\\rtf1\\ansi Bild %d:\\par " % (i + 1) + rtf_picture(png) + "}[end]",
              "    #end[Beschreibung]", "   #end[Position]"]
    w += ["  #end[LV]", " #end[Vergabe]", "#end[GAEB]"]
    return ("\r\n".join(w) + "\r\n").encode("ascii")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("outdir")
    ap.add_argument("--seeds", action="store_true", help="write fuzz seeds (PNG files)")
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    if a.seeds:
        seeds = {
            "blank-1000.png": png_1bit(1000, 7),
            "bomb-10000.png": png_1bit(10000, 0),
            "cut-1000.png": png_1bit(1000, 500, cut=True),
            "slow-1000.png": png_slow(1000, 5),
            "bound-5000.png": png_1bit(5000, 2500),
            "sketch-rgb.png": sketch_rgb(1),
            "sketch-1bit.png": sketch_1bit(1),
            "scan-grey.png": scan_grey(1),
            "damaged-4400.png": damaged_rgb(),
        }
        for name, png in seeds.items():
            with open(os.path.join(a.outdir, name), "wb") as f:
                f.write(png)
        return
    bomb = png_1bit(10000, 0)
    files = {
        "pictures-300.p83": [png_1bit(1000, i) for i in range(300)],
        "bomb-1.p83": [bomb],
        "bombs-40.p83": [bomb] + [png_1bit(10000, i * 97 + 1) for i in range(1, 40)],
        "bad-40.p83": [png_1bit(10000, 5000, cut=True)] * 40,
        "slow-55.p83": [png_slow(5000, 3 + 2 * i) for i in range(55)],
        "bound.p83": [png_1bit(2, 1), png_1bit(5000, 2500), png_1bit(5000, 2500)],
        "sketches-rgb-200.p83": [sketch_rgb(i + 1) for i in range(200)],
        "sketches-1bit-200.p83": [sketch_1bit(i + 1) for i in range(200)],
        "scans-8.p83": [scan_grey(i + 1) for i in range(8)],
        "damaged-20.p83": [damaged_rgb()] + [sketch_rgb(i + 1) for i in range(20)],
        "asis-335.p83": [png_1bit(3160, i) for i in range(335)],
        "asis-rgb-13.p83": [png_white_rgb(3160, i) for i in range(13)],
        "slow-alpha-45.p83": [png_slow(2000, 3 + 2 * i, 4) for i in range(45)],
    }
    for name, pictures in files.items():
        with open(os.path.join(a.outdir, name), "wb") as f:
            f.write(bill(name.split(".")[0], pictures))


if __name__ == "__main__":
    main()
