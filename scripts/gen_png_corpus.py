#!/usr/bin/env python3
"""Writes the PNG test corpus under tests/data/png/.

Each picture is written by hand (chunks, scanline filters, Adam7) from known raw samples, so
the expected RGB output can be computed from the samples without decoding the file:
  NAME.png     the picture
  NAME.rgb     the expected decoder output, written only where it differs from ImageMagick's (8-bit RGB, transparency composited onto white,
               16-bit samples reduced to their high byte, blending rounded down)
  NAME.im.rgb  ImageMagick's decoding of the same file, as an independent check
               (/usr/bin/convert NAME.png -background white -alpha remove -depth 8 rgb:-)
manifest.txt lists one picture per line: name width height flags, where flags say which
rounding differences against ImageMagick are expected ("exact", "hi16", "blend", "hi16,blend"),
"noim" when ImageMagick refuses a file that the decoder still reads (image data split by
another chunk, palette indexes past the palette), or "refused" for a picture that breaks the PNG
format's rules for its header or for the chunks that decide the picture (bad_*.png), which the
decoder refuses, so that it prints as the placeholder; such a picture has no expected pixels.
pngcheck (Debian package pngcheck) must find fault with every refused picture and with none of
those ImageMagick reads.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "png")
CONVERT = "/usr/bin/convert"
PNGCHECK = shutil.which("pngcheck")
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    acc, nbits = 0, 0
    for s in samples:
        acc = (acc << depth) | s
        nbits += depth
        if nbits == 8:
            out.append(acc)
            acc, nbits = 0, 0
    if nbits:
        out.append(acc << (8 - nbits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def filter_rows(rows, bpp, first_filter):
    """Filters rows with the filter types first_filter, first_filter + 1, ... (mod 5)."""
    dist = max(1, (bpp + 7) // 8)
    out = bytearray()
    prev = None
    for i, row in enumerate(rows):
        ft = (first_filter + i) % 5
        out.append(ft)
        for j, x in enumerate(row):
            a = row[j - dist] if j >= dist else 0
            b = prev[j] if prev is not None else 0
            c = prev[j - dist] if (prev is not None and j >= dist) else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][ft]
            out.append((x - pred) & 0xFF)
        prev = row
    return bytes(out)


def scale(v, depth):
    if depth == 8:
        return v
    if depth == 16:
        return v >> 8
    return v * 255 // ((1 << depth) - 1)


def composite(c, a):
    return c if a == 255 else (a * c + (255 - a) * 255) // 255


def expected(pix, w, h, ct, depth, palette, palalpha, key):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            s = pix[y][x]
            a = 255
            if ct == 0:
                r = g = b = scale(s[0], depth)
                if key is not None and s[0] == key[0]:
                    a = 0
            elif ct == 2:
                r, g, b = (scale(v, depth) for v in s)
                if key is not None and tuple(s) == tuple(key):
                    a = 0
            elif ct == 3:
                i = s[0]
                if palette is not None and 3 * i + 2 < len(palette):
                    r, g, b = palette[3 * i:3 * i + 3]
                else:
                    r = g = b = 0
                if palalpha is not None and i < len(palalpha):
                    a = palalpha[i]
            elif ct == 4:
                r = g = b = scale(s[0], depth)
                a = scale(s[1], depth)
            else:
                r, g, b = (scale(v, depth) for v in s[:3])
                a = scale(s[3], depth)
            out += bytes(composite(v, a) for v in (r, g, b))
    return bytes(out)


def make_png(name, w, h, ct, depth, interlace=0, palette_size=None, trns=None, seed=1,
             split_idat=False, no_plte=False, index_limit=None, flags=None, edit=None):
    rnd = random.Random(seed)
    ch = CHANNELS[ct]
    maxv = (1 << depth) - 1
    palette = palalpha = key = None
    if ct == 3:
        n = palette_size if palette_size is not None else min(1 << depth, 256)
        palette = bytes(rnd.randrange(256) for _ in range(3 * n))
        limit = index_limit if index_limit is not None else n
        pix = [[(rnd.randrange(min(limit, maxv + 1)),) for _ in range(w)] for _ in range(h)]
        if trns == "alpha":
            # Fewer alpha values than entries: the rest stay opaque. Include 0, 255 and 128.
            na = max(1, n - 1)
            palalpha = bytes([0, 255, 128] + [rnd.randrange(256) for _ in range(na)])[:na]
    else:
        pix = [[tuple(rnd.randrange(maxv + 1) for _ in range(ch)) for _ in range(w)] for _ in range(h)]
        if ct in (4, 6):
            # Make sure fully transparent, fully opaque and half transparent pixels occur.
            for y in range(h):
                for x in range(w):
                    k = (x + 3 * y) % 4
                    if k < 3:
                        a = [0, maxv, maxv // 2 + 1][k]
                        pix[y][x] = pix[y][x][:-1] + (a,)
        if trns == "key":
            key = pix[h // 2][w // 2]
            if ct == 4 or ct == 6:
                key = None
            else:
                # Let about a quarter of the pixels match the key exactly.
                for y in range(h):
                    for x in range(w):
                        if (x * 7 + y * 3) % 4 == 0:
                            pix[y][x] = key
                # And some pixels differ from the key in one sample only.
                if ct == 2 and w * h > 2:
                    pix[0][0] = (key[0], key[1], key[2] ^ 1)

    bpp = ch * depth
    if interlace:
        raw = b""
        for pi, (x0, y0, dx, dy) in enumerate(ADAM7):
            pw = (w + dx - x0 - 1) // dx
            ph = (h + dy - y0 - 1) // dy
            if pw <= 0 or ph <= 0:
                continue
            rows = [pack_row([v for x in range(pw) for v in pix[y0 + j * dy][x0 + x * dx]], depth)
                    for j in range(ph)]
            raw += filter_rows(rows, bpp, pi)
    else:
        rows = [pack_row([v for x in range(w) for v in pix[y][x]], depth) for y in range(h)]
        raw = filter_rows(rows, bpp, 0)
    comp = zlib.compress(raw, 9)

    chunks = [(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ct, 0, 0, interlace))]
    if palette is not None and not no_plte:
        chunks.append((b"PLTE", palette))
    if trns == "alpha" and palalpha is not None:
        chunks.append((b"tRNS", palalpha))
    if key is not None:
        chunks.append((b"tRNS", b"".join(struct.pack(">H", v) for v in key)))
    if split_idat:
        third = max(1, len(comp) // 3)
        chunks.append((b"IDAT", comp[:third]))
        if split_idat == "gap":
            chunks.append((b"quNk", b"between the image data"))
        chunks.append((b"IDAT", comp[third:2 * third]))
        chunks.append((b"IDAT", comp[2 * third:]))
    else:
        chunks.append((b"IDAT", comp))
    chunks.append((b"IEND", b""))
    if edit is not None:
        chunks = edit(chunks)
    png = b"\x89PNG\r\n\x1a\n" + b"".join(chunk(kind, data) for kind, data in chunks)

    exp = expected(pix, w, h, ct, depth, None if no_plte else palette, palalpha, key)
    if flags is None:
        f = []
        if depth == 16:
            f.append("hi16")
        if ct in (4, 6) or trns == "alpha":
            f.append("blend")
        flags = ",".join(f) or "exact"
    return png, exp, flags


# Edits of a picture's chunk list, a list of (type, data), for the pictures that break the rules.
def first(chunks, kind):
    return next(i for i, (k, _) in enumerate(chunks) if k == kind)


def set_header_byte(offset, value):
    """Sets one byte of IHDR: 10 the compression, 11 the filter, 12 the interlace method."""
    def edit(chunks):
        i = first(chunks, b"IHDR")
        data = chunks[i][1]
        chunks[i] = (b"IHDR", data[:offset] + bytes([value]) + data[offset + 1:])
        return chunks
    return edit


def replace(kind, data):
    def edit(chunks):
        chunks[first(chunks, kind)] = (kind, data)
        return chunks
    return edit


def repeat(kind, data=None):
    """A second chunk of the kind right after the first, a copy unless data are given."""
    def edit(chunks):
        i = first(chunks, kind)
        chunks.insert(i + 1, (kind, chunks[i][1] if data is None else data))
        return chunks
    return edit


def insert_after(after, kind, data):
    def edit(chunks):
        chunks.insert(first(chunks, after) + 1, (kind, data))
        return chunks
    return edit


def move_behind_image_data(kind):
    """Moves the chunk of the kind behind the last IDAT chunk."""
    def edit(chunks):
        moved = chunks.pop(first(chunks, kind))
        last = max(i for i, (k, _) in enumerate(chunks) if k == b"IDAT")
        chunks.insert(last + 1, moved)
        return chunks
    return edit


def swap(a, b):
    def edit(chunks):
        i, j = first(chunks, a), first(chunks, b)
        chunks[i], chunks[j] = chunks[j], chunks[i]
        return chunks
    return edit


def main():
    if PNGCHECK is None:
        sys.exit("pngcheck is needed (Debian package pngcheck)")
    os.makedirs(OUT, exist_ok=True)
    cases = []
    sizes = [(33, 17), (3, 7), (1, 1)]
    seed = 100

    def add(name, *args, **kw):
        nonlocal seed
        seed += 1
        cases.append((name, args, dict(kw, seed=seed)))

    # Every allowed colour type and bit depth, interlaced and not, at the odd sizes.
    valid = [(0, d) for d in (1, 2, 4, 8, 16)] + [(2, 8), (2, 16)] + \
            [(3, d) for d in (1, 2, 4, 8)] + [(4, 8), (4, 16), (6, 8), (6, 16)]
    for ct, d in valid:
        for il in (0, 1):
            w, h = (33, 17)
            add(f"ct{ct}_d{d}_{w}x{h}{'_i' if il else ''}", w, h, ct, d, il)
    for ct, d in valid:
        w, h = sizes[1 + (ct + d) % 2]
        add(f"ct{ct}_d{d}_{w}x{h}", w, h, ct, d, (ct + d) % 3 == 0)
    # Transparency: grey and RGB keys, palette alpha.
    for d in (1, 2, 4, 8, 16):
        add(f"ct0_d{d}_key_17x9", 17, 9, 0, d, d % 2, trns="key")
    for d in (8, 16):
        add(f"ct2_d{d}_key_17x9", 17, 9, 2, d, 0, trns="key")
        add(f"ct2_d{d}_key_17x9_i", 17, 9, 2, d, 1, trns="key")
    for d in (1, 2, 4, 8):
        add(f"ct3_d{d}_alpha_17x9", 17, 9, 3, d, d == 4, trns="alpha")
    add("ct3_d8_alpha_1x1_i", 1, 1, 3, 8, 1, trns="alpha")
    add("ct3_d4_short_palette_17x9", 17, 9, 3, 4, 0, palette_size=5)
    add("ct6_d8_split_idat_17x9", 17, 9, 6, 8, 0, split_idat="adjacent")
    # Colour type and bit depth pairs the format does not allow.
    add("bad_ct2_d4", 13, 5, 2, 4, 0, trns="key", flags="refused")
    add("bad_ct3_d16", 13, 5, 3, 16, 0, palette_size=7, index_limit=9, flags="refused")
    add("bad_ct4_d2", 13, 5, 4, 2, 1, flags="refused")
    add("bad_ct6_d1", 13, 5, 6, 1, 0, flags="refused")
    # ImageMagick (libpng) wants the IDAT chunks next to each other; the picture is the same.
    add("odd_ct6_d8_idat_gap_17x9", 17, 9, 6, 8, 0, split_idat="gap", flags="noim")
    add("bad_ct3_no_plte", 13, 5, 3, 8, 0, no_plte=True, flags="refused")
    # Indexes past the palette are black.
    add("odd_ct3_index_beyond_palette_13x5", 13, 5, 3, 8, 0, palette_size=4, index_limit=12,
        trns="alpha", flags="noim")

    # More pictures that break the rules, each in one way. Grey of depth 8 and palette pictures
    # without interlacing would go into the PDF as they are, the others would be decoded.
    def bad(name, *args, **kw):
        add("bad_" + name, *args, flags="refused", **kw)

    grey = (13, 5, 0, 8)
    pal = (13, 5, 3, 4)  # a palette of 5 entries, 4 of them with alpha values
    pal_kw = dict(palette_size=5, trns="alpha")
    header_1x1 = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    bad("ihdr_twice", *grey, 0, edit=repeat(b"IHDR"))
    bad("ihdr_twice_i", *grey, 1, edit=repeat(b"IHDR"))
    bad("ihdr_twice_other", *grey, 0, edit=repeat(b"IHDR", header_1x1))
    bad("ihdr_after_idat", *grey, 0, edit=move_behind_image_data(b"IHDR"))
    bad("ihdr_not_first", *grey, 0, edit=lambda c: [(b"tEXt", b"Comment\0first")] + c)
    bad("ihdr_14_bytes", *grey, 0, edit=lambda c: [(b"IHDR", c[0][1] + b"\0")] + c[1:])
    bad("compression_1", *grey, 0, edit=set_header_byte(10, 1))
    bad("compression_1_i", *grey, 1, edit=set_header_byte(10, 1))
    bad("filter_method_1", *grey, 0, edit=set_header_byte(11, 1))
    bad("interlace_2", *grey, 1, edit=set_header_byte(12, 2))
    bad("interlace_255", *grey, 1, edit=set_header_byte(12, 255))
    for ct, d in [(2, 1), (2, 2), (4, 1), (4, 4), (6, 2), (6, 4)]:
        bad(f"ct{ct}_d{d}", 13, 5, ct, d, 0)
    bad("ct3_no_plte_i", *pal, 1, palette_size=5, no_plte=True)
    bad("ct3_two_plte", *pal, 0, edit=repeat(b"PLTE", bytes(range(40, 55))), **pal_kw)
    bad("ct3_two_plte_i", *pal, 1, edit=repeat(b"PLTE", bytes(range(40, 55))), **pal_kw)
    bad("ct3_plte_after_idat", *pal, 0, palette_size=5, edit=move_behind_image_data(b"PLTE"))
    bad("ct3_plte_length_16", *pal, 0, palette_size=5, edit=replace(b"PLTE", bytes(range(16))))
    bad("ct3_plte_empty", *pal, 0, palette_size=5, edit=replace(b"PLTE", b""))
    bad("ct3_d1_plte_3_entries", 13, 5, 3, 1, 0, palette_size=3, index_limit=2)
    bad("ct2_plte_257", 13, 5, 2, 8, 0, edit=insert_after(b"IHDR", b"PLTE", bytes(771)))
    bad("ct2_plte_length_7", 13, 5, 2, 8, 0, edit=insert_after(b"IHDR", b"PLTE", bytes(7)))
    bad("ct0_plte", *grey, 0, edit=insert_after(b"IHDR", b"PLTE", bytes(range(6))))
    bad("ct4_plte", 13, 5, 4, 8, 0, edit=insert_after(b"IHDR", b"PLTE", bytes(range(6))))
    bad("ct3_trns_before_plte", *pal, 0, edit=swap(b"PLTE", b"tRNS"), **pal_kw)
    bad("ct3_trns_longer", *pal, 0, edit=replace(b"tRNS", bytes([0, 64, 128, 192, 255, 9])),
        **pal_kw)
    bad("ct3_trns_longer_i", *pal, 1, edit=replace(b"tRNS", bytes([0, 64, 128, 192, 255, 9])),
        **pal_kw)
    bad("ct3_two_trns", *pal, 0, edit=repeat(b"tRNS", bytes([255, 0])), **pal_kw)
    bad("ct3_trns_after_idat", *pal, 0, edit=move_behind_image_data(b"tRNS"), **pal_kw)
    bad("ct0_trns_after_idat", *grey, 0, trns="key", edit=move_behind_image_data(b"tRNS"))
    bad("ct0_two_trns", *grey, 0, trns="key", edit=repeat(b"tRNS", bytes([0, 7])))
    bad("ct4_trns", 13, 5, 4, 8, 0, edit=insert_after(b"IHDR", b"tRNS", bytes([0, 0])))
    bad("ct6_trns", 13, 5, 6, 8, 0, edit=insert_after(b"IHDR", b"tRNS", bytes(6)))
    bad("ct0_trns_length_1", *grey, 0, trns="key", edit=replace(b"tRNS", bytes([0])))
    bad("ct0_trns_length_4", *grey, 0, trns="key", edit=replace(b"tRNS", bytes([0, 7, 0, 0])))
    bad("ct2_trns_length_5", 13, 5, 2, 8, 0, trns="key", edit=replace(b"tRNS", bytes(5)))
    bad("ct2_trns_length_8", 13, 5, 2, 8, 0, trns="key", edit=replace(b"tRNS", bytes(8)))

    manifest = []
    report = []
    for name, args, kw in cases:
        png, exp, flags = make_png(name, *args, **kw)
        w, h = args[0], args[1]
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)
        rule_path = os.path.join(OUT, name + ".rgb")
        im_path = os.path.join(OUT, name + ".im.rgb")
        if flags != "noim":
            r = subprocess.run([PNGCHECK, "-q", os.path.join(OUT, name + ".png")],
                               capture_output=True)
            if (r.returncode != 0) != (flags == "refused"):
                sys.exit(f"{name}: pngcheck {'accepts' if r.returncode == 0 else 'refuses'} it: "
                         f"{r.stdout.decode(errors='replace')}")
        if flags == "refused":
            for path in (rule_path, im_path):
                if os.path.exists(path):
                    os.remove(path)
            manifest.append(f"{name} {w} {h} {flags}")
            continue
        if flags != "noim":
            r = subprocess.run([CONVERT, os.path.join(OUT, name + ".png"), "-background", "white",
                                "-alpha", "remove", "-depth", "8", "rgb:-"], capture_output=True)
            if r.returncode != 0 or len(r.stdout) != len(exp):
                sys.exit(f"{name}: ImageMagick failed: {r.stderr.decode(errors='replace')}")
            with open(im_path, "wb") as f:
                f.write(r.stdout)
            diffs = [abs(a - b) for a, b in zip(exp, r.stdout)]
            if flags == "exact" and max(diffs) != 0:
                sys.exit(f"{name}: ImageMagick disagrees with the expected pixels")
            report.append(f"{name:40s} {flags:12s} differing bytes {sum(1 for d in diffs if d)}"
                          f" of {len(diffs)}, max difference {max(diffs)}")
        elif os.path.exists(im_path):
            os.remove(im_path)
        if flags != "exact":
            with open(rule_path, "wb") as f:
                f.write(exp)
        elif os.path.exists(rule_path):
            os.remove(rule_path)
        manifest.append(f"{name} {w} {h} {flags}")
    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    print("\n".join(report))


if __name__ == "__main__":
    main()
