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
With --seeds, the folder receives the pictures of these shapes as PNG files instead, small
enough to seed fuzz_png. The pictures are white with one black pixel that tells them apart. The same call always gives
the same files. They are for measuring only and are not committed.
"""

import argparse
import os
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


def png_slow(side, residual):
    """A 1-bit grey picture whose every row is filtered with the average of left and above and
    the same residual byte: the data compress about 1000-fold, but the pixels they give look
    like noise, which the writer's compression takes longest over."""
    stride = (side + 7) // 8
    row = b"\x03" + bytes([residual]) * stride
    z = zlib.compressobj(9)
    data = b"".join(z.compress(row) for _ in range(side)) + z.flush()
    ihdr = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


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
    }
    for name, pictures in files.items():
        with open(os.path.join(a.outdir, name), "wb") as f:
            f.write(bill(name.split(".")[0], pictures))


if __name__ == "__main__":
    main()
