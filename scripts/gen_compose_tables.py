#!/usr/bin/env python3
"""Writes pdf/ComposeTables.cpp: the Unicode data that bringing a text to its composed form
(NFC) needs, taken from Python's unicodedata, and the cases that test it.

    python3 scripts/gen_compose_tables.py > pdf/ComposeTables.cpp
    python3 scripts/gen_compose_tables.py --cases > tests/data/compose/nfc-cases.txt

The tables are complete for the Unicode version of the Python that runs the script (the
Hangul syllables excepted, which are composed by rule): every canonical combining class, every
canonical decomposition (fully expanded), every pair that composes, and the code points that
can make a text change when it is composed. Before writing anything the script runs the same
algorithm as pdf/Compose.cpp on these tables against unicodedata.normalize, for every code
point and for sequences of marks, so wrong tables are never written.
"""
import random
import sys
import unicodedata

MAX_CP = 0x110000
SURROGATES = range(0xD800, 0xE000)
S_BASE, L_BASE, V_BASE, T_BASE = 0xAC00, 0x1100, 0x1161, 0x11A7
L_COUNT, V_COUNT, T_COUNT = 19, 21, 28
N_COUNT = V_COUNT * T_COUNT
S_COUNT = L_COUNT * N_COUNT


def code_points():
    return (c for c in range(MAX_CP) if c not in SURROGATES)


def is_hangul(c):
    return S_BASE <= c < S_BASE + S_COUNT


def nfc(s):
    return unicodedata.normalize("NFC", s)


def nfd(s):
    return unicodedata.normalize("NFD", s)


def build():
    ccc = {}
    decomp = {}
    pairs = {}
    for c in code_points():
        ch = chr(c)
        k = unicodedata.combining(ch)
        if k:
            ccc[c] = k
        if is_hangul(c):
            continue
        d = nfd(ch)
        if d != ch:
            decomp[c] = [ord(x) for x in d]
        raw = unicodedata.decomposition(ch)
        if raw and not raw.startswith("<"):
            parts = [int(x, 16) for x in raw.split()]
            # A primary composite: two code points that compose back to it.
            if len(parts) == 2 and nfc(nfd(ch)) == ch:
                pairs[(parts[0], parts[1])] = c
    seconds = {b for (_, b) in pairs}
    seconds.update(range(V_BASE, V_BASE + V_COUNT))
    seconds.update(range(T_BASE + 1, T_BASE + T_COUNT))
    # The code points that may make a text change when it is composed: marks, whatever
    # composes with what stands before it, and whatever never stands in a composed text.
    # A text without them is composed already (the quick check of Unicode's annex 15).
    unsure = set(ccc) | seconds | {c for c in decomp if nfc(chr(c)) != chr(c)}
    return ccc, decomp, pairs, unsure


def ranges(points):
    out = []
    for c in sorted(points):
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


class Composer:
    """The algorithm of pdf/Compose.cpp, on the generated tables."""

    def __init__(self, ccc, decomp, pairs):
        self.ccc, self.decomp, self.pairs = ccc, decomp, pairs

    def compose(self, text):
        cps = []
        for ch in text:
            c = ord(ch)
            if is_hangul(c):
                s = c - S_BASE
                cps += [L_BASE + s // N_COUNT, V_BASE + (s % N_COUNT) // T_COUNT]
                if s % T_COUNT:
                    cps.append(T_BASE + s % T_COUNT)
            else:
                cps += self.decomp.get(c, [c])
        i = 0
        while i < len(cps):
            if self.ccc.get(cps[i], 0) == 0:
                i += 1
                continue
            j = i
            while j < len(cps) and self.ccc.get(cps[j], 0) != 0:
                j += 1
            cps[i:j] = sorted(cps[i:j], key=lambda x: self.ccc[x])
            i = j
        out = []
        starter = -1  # where the last starter stands in out; -1 before the first
        last = 0  # the class of the last code point put out
        for c in cps:
            k = self.ccc.get(c, 0)
            # Blocked: a code point stands between the starter and c whose class is 0 or not
            # below c's. After the ordering above, the last one put out has the highest class.
            if starter >= 0 and (len(out) - 1 == starter or last < k):
                both = self.pair(out[starter], c)
                if both is not None:
                    out[starter] = both
                    continue
            if k == 0:
                starter = len(out)
            out.append(c)
            last = k
        return "".join(chr(c) for c in out)

    def pair(self, a, b):
        if L_BASE <= a < L_BASE + L_COUNT and V_BASE <= b < V_BASE + V_COUNT:
            return S_BASE + ((a - L_BASE) * V_COUNT + (b - V_BASE)) * T_COUNT
        if is_hangul(a) and (a - S_BASE) % T_COUNT == 0 and T_BASE < b < T_BASE + T_COUNT:
            return a + (b - T_BASE)
        return self.pairs.get((a, b))


def sequences(ccc):
    """Texts of marks in every order: each mark once behind a letter among marks of other
    classes, and random runs of marks, letters and Hangul."""
    rng = random.Random(22)
    marks = sorted(ccc)
    letters = [ord(x) for x in "aAeEiIoOuUsSzZ"] + [0x03B1, 0x0391, 0x0435, 0x05D0, 0x0915,
                                                   0x1100, 0x1161, 0x11A8, 0xAC00, 0xAC01]
    common = [0x0300, 0x0301, 0x0308, 0x0323, 0x0327, 0x0328, 0x031B, 0x0345, 0x05B0, 0x093C]
    out = []
    for i in range(0, len(marks), 6):
        seq = [rng.choice(letters)] + marks[i:i + 6] + [rng.choice(common) for _ in range(3)]
        rng.shuffle(seq[1:])
        out.append(seq)
    for _ in range(200):
        n = rng.randint(2, 9)
        out.append([rng.choice(letters + common + marks[:40]) for _ in range(n)])
    return ["".join(chr(c) for c in s) for s in out]


def check(composer, decomp, pairs):
    for c in code_points():
        ch = chr(c)
        assert composer.compose(ch) == nfc(ch), hex(c)
    for c in list(decomp) + list(pairs.values()):
        d = nfd(chr(c))
        assert composer.compose(d) == nfc(d), hex(c)
    for s in sequences(composer.ccc):
        assert composer.compose(s) == nfc(s), [hex(ord(x)) for x in s]


def hexes(s):
    """The UTF-16 code units of s in hexadecimal."""
    b = s.encode("utf-16-be", "surrogatepass")
    return " ".join(f"{b[i]:02X}{b[i + 1]:02X}" for i in range(0, len(b), 2))


def emit_cases(ccc, decomp):
    print(f"# NFC of Unicode {unicodedata.unidata_version}, written by scripts/gen_compose_tables.py.")
    print("# Each line: a text; its composed form (UTF-16 code units in hexadecimal).")
    # Every code point that decomposes: composed itself when it does not stay, and its
    # decomposition composed; then the texts of marks.
    for c in sorted(decomp):
        ch = chr(c)
        if nfc(ch) != ch:
            print(f"{hexes(ch)};{hexes(nfc(ch))}")
        print(f"{hexes(nfd(ch))};{hexes(nfc(nfd(ch)))}")
    for s in sequences(ccc):
        print(f"{hexes(s)};{hexes(nfc(s))}")


def emit_tables(ccc, decomp, pairs, unsure):
    p = print
    p("// Generated by scripts/gen_compose_tables.py; do not edit by hand.")
    p(f"// Unicode {unicodedata.unidata_version}: canonical combining classes, canonical "
      "decompositions,")
    p("// the pairs that compose, and the code points that may make a text change when composed.")
    p()
    p("#include <iterator>")
    p()
    p('#include "pdf/ComposeTables.h"')
    p()
    p("namespace quendal::compose {")
    p()
    runs = []
    for c in sorted(ccc):
        if runs and runs[-1][1] == c - 1 and runs[-1][2] == ccc[c]:
            runs[-1][1] = c
        else:
            runs.append([c, c, ccc[c]])
    p("const TClassRange ClassRanges[] = {")
    for a, b, k in runs:
        p(f"    {{0x{a:05X}, 0x{b:05X}, {k}}},")
    p("};")
    p()
    pool = []
    entries = []
    for c in sorted(decomp):
        entries.append((c, len(pool), len(decomp[c])))
        pool += decomp[c]
    assert len(pool) < 0x10000 and max(n for _, _, n in entries) < 0x100
    p("const char32_t DecompPool[] = {")
    for i in range(0, len(pool), 8):
        p("    " + " ".join(f"0x{x:05X}," for x in pool[i:i + 8]))
    p("};")
    p()
    p("const TDecomp Decomps[] = {")
    for c, off, n in entries:
        p(f"    {{0x{c:05X}, {off}, {n}}},")
    p("};")
    p()
    p("const TPair Pairs[] = {")
    for (a, b) in sorted(pairs):
        p(f"    {{0x{a:05X}, 0x{b:05X}, 0x{pairs[(a, b)]:05X}}},")
    p("};")
    p()
    rs = ranges(unsure)
    p("const TRange Unsure[] = {")
    for a, b in rs:
        p(f"    {{0x{a:05X}, 0x{b:05X}}},")
    p("};")
    p()
    for name in ("ClassRanges", "Decomps", "Pairs", "Unsure"):
        p(f"const std::size_t {name}Count = std::size({name});")
    p()
    p("} // namespace quendal::compose")


def main():
    ccc, decomp, pairs, unsure = build()
    # Below U+0300 every text is composed already; the writer relies on it.
    assert min(unsure) >= 0x300, hex(min(unsure))
    check(Composer(ccc, decomp, pairs), decomp, pairs)
    if sys.argv[1:] == ["--cases"]:
        emit_cases(ccc, decomp)
    else:
        emit_tables(ccc, decomp, pairs, unsure)


if __name__ == "__main__":
    main()
