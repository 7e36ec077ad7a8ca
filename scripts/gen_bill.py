#!/usr/bin/env python3
"""Writes a large, realistic bill of quantities for benchmarks, as GAEB 2000 or GAEB DA XML.

    python3 scripts/gen_bill.py OUT.x83 --positions 10000 [--seed 1] [--prices]

The format and the exchange phase follow the extension (.p8x: GAEB 2000 with RTF long texts
in Windows-1252; .x8x: GAEB DA XML 3.2 in UTF-8). The bill has two levels of nested areas, positions with
quantities and units (with unit prices and totals when --prices is given; a few without a
quantity or as contingency items), long texts of several paragraphs with bold and underlined
runs, notes between the positions and preliminary remarks. The same size and seed always give
the same file. The files are for measuring only and are not committed.
"""

import argparse
import os
import random
import sys

WORDS = (
    "Beton Bewehrung Schalung Mauerwerk Estrich Abdichtung Dämmung Fuge Oberfläche Ausführung "
    "Untergrund Lieferung Einbau Verlegung Befestigung Anschluss Gefälle Rohr Schacht Stütze "
    "Decke Wand Sohle Fundament Bauteil Baustelle Gerüst Bodenplatte Treppe Brüstung Öffnung "
    "Außenwand Innenwand Trennlage Verblendung Kalksandstein Ziegel Mörtel Naturstein Pflaster "
    "Bordstein Rinne Entwässerung Schotter Frostschutzschicht Verfüllung Aushub Boden Bodenklasse "
    "Verdichtung Abfuhr Entsorgung Nachweis Prüfung Zulassung Herstellerangabe Querschnitt "
    "Übergang Kante Ecke Laibung Sturz Auflager Stoß Überdeckung Größe Stärke Güte Festigkeit"
).split()
VERBS = (
    "herstellen liefern einbauen verlegen befestigen anschließen abdichten verfüllen verdichten "
    "abbrechen entsorgen prüfen schützen reinigen vorhalten beseitigen anpassen ausbilden"
).split()
FILLERS = (
    "nach Angabe des AG, gemäß DIN 18331, einschließlich aller Nebenarbeiten, in allen Geschossen, "
    "bis 3,00 m Höhe, im Bereich der Zufahrt, mit Gefälle 2 %, für die gesamte Bauzeit, "
    "in Abstimmung mit der Bauleitung, nach statischer Berechnung, in Sichtbetonqualität SB 2, "
    "Fugen mit Brechsand 0/5 mm einschlämmen, Körnung 0/32, Dicke 20 cm"
).split(", ")
UNITS = ["m", "m2", "m3", "St", "kg", "t", "psch", "h", "Wo", "lfm"]
AREA_NAMES = (
    "Baustelleneinrichtung Erdarbeiten Entwässerungskanalarbeiten Mauerarbeiten Betonarbeiten "
    "Stahlbauarbeiten Zimmerarbeiten Dachdeckungsarbeiten Klempnerarbeiten Putzarbeiten "
    "Estricharbeiten Fliesenarbeiten Natursteinarbeiten Tischlerarbeiten Malerarbeiten "
    "Bodenbelagarbeiten Verkehrswegebauarbeiten Landschaftsbauarbeiten Gerüstarbeiten"
).split()


class Bill:
    """The content of one bill, independent of the format it is written in."""

    def __init__(self, positions, seed, prices):
        self.rnd = random.Random(seed)
        self.prices = prices
        self.positions = positions
        # Two area levels of up to 99 each, about 20 positions per inner area.
        inner = max(1, (positions + 19) // 20)
        self.top = max(1, min(99, round(inner ** 0.5)))
        self.per_top = max(1, -(-inner // self.top))
        if self.per_top > 99:
            sys.exit("too many positions for two area levels of 99")

    def word(self):
        return self.rnd.choice(WORDS)

    def sentence(self):
        n = self.rnd.randint(6, 16)
        words = [self.word() for _ in range(n)]
        words.insert(self.rnd.randint(1, n), self.rnd.choice(VERBS))
        if self.rnd.random() < 0.5:
            words.insert(self.rnd.randint(1, n), self.rnd.choice(FILLERS) + ",")
        return " ".join(words) + "."

    def paragraph(self):
        """A list of runs (text, bold, underlined); some sentences are bold or underlined."""
        runs = []
        for i in range(self.rnd.randint(1, 4)):
            r = self.rnd.random()
            text = self.sentence() + " "
            runs.append((text, r < 0.12, 0.12 <= r < 0.2))
        runs[-1] = (runs[-1][0].rstrip(), runs[-1][1], runs[-1][2])
        return runs

    def long_text(self, lo=1, hi=5):
        return [self.paragraph() for _ in range(self.rnd.randint(lo, hi))]

    def short_text(self):
        return " ".join([self.word(), self.rnd.choice(VERBS)] + [self.word() for _ in range(self.rnd.randint(0, 4))])

    def items(self):
        """Yields ('area', level, number, name) / ('end',) / ('pos', number, dict) / ('note', dict)."""
        left = self.positions
        for a in range(1, self.top + 1):
            if left <= 0:
                break
            yield ("area", 0, a, AREA_NAMES[(a - 1) % len(AREA_NAMES)] + " " + self.word())
            for b in range(1, self.per_top + 1):
                if left <= 0:
                    break
                yield ("area", 1, b, self.short_text())
                count = min(left, 20)
                for p in range(1, count + 1):
                    if self.rnd.random() < 0.06:
                        yield ("note", {"short": "Hinweis: " + self.short_text(), "long": self.long_text(1, 3)})
                    yield ("pos", p * 10, self.position())
                left -= count
                yield ("end",)
            yield ("end",)

    def position(self):
        r = self.rnd
        pos = {"short": self.short_text(), "long": self.long_text(), "unit": r.choice(UNITS)}
        pos["qty"] = None if r.random() < 0.04 else round(r.uniform(0.5, 2500), 3)
        pos["provis"] = r.random() < 0.03
        if self.prices:
            pos["up"] = round(r.uniform(0.8, 950), 2)
            if pos["qty"] is not None:
                pos["it"] = round(pos["qty"] * pos["up"] + 1e-9, 2)
            else:
                pos["it"] = round(r.uniform(50, 5000), 2)
        return pos

    def remarks(self):
        return [self.long_text(3, 6) for _ in range(3)]


# ---------------------------------------------------------------- GAEB 2000

def rtf_text(s):
    out = []
    for ch in s:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode("cp1252")[0])
    return "".join(out)


def rtf(paras):
    lines = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}",
             "\\pard\\plain\\f0\\fs20 "]
    for i, para in enumerate(paras):
        pieces = []
        for text, bold, under in para:
            t = rtf_text(text)
            if bold:
                t = "\\b " + t + "\\b0 "
            elif under:
                t = "\\ul " + t + "\\ulnone "
            pieces.append(t)
        lines.append(("\\par " if i else "") + "".join(pieces))
    lines.append("\\par}")
    return lines


def p2000_number(v, decimals):
    return ("%.*f" % (decimals, v)).replace(".", ",")


def write_p2000(bill, out, dp):
    w = []
    w += ["#begin[GAEB]", " #begin[GAEBInfo]", "  [ProgSystem]gen_bill.py[end]",
          "  [Zeichensatz]ANSI[end]", "  [Version]1.2[end]", " #end[GAEBInfo]",
          " #begin[PrjInfo]", "  [Name]GEN-%d[end]" % bill.positions,
          "  [Bez]Erzeugtes Leistungsverzeichnis mit %d Positionen[end]" % bill.positions,
          "  [Wae]EUR[end]", " #end[PrjInfo]", " #begin[Vergabe]", "  [DP]%s[end]" % dp,
          "  #begin[AG]", "   [VergNr]V-%d[end]" % bill.positions, "   #begin[Adresse]",
          "    [Name1]Gemeinde Holmtal[end]", "    [Strasse]Am Markt 1[end]",
          "    [PLZ]24103[end]", "    [Ort]Holmtal[end]", "   #end[Adresse]", "  #end[AG]"]
    for i, paras in enumerate(bill.remarks()):
        w += ["  #begin[ZusText]", "   [Ueberschr]Vorbemerkung %d[end]" % (i + 1)]
        body = rtf(paras)
        w += ["   [Text]" + body[0]] + ["   " + l for l in body[1:-1]] + ["   " + body[-1] + "[end]"]
        w += ["  #end[ZusText]"]
    w += ["  #begin[LV]", "   #begin[LVInfo]", "    [Name]01[end]",
          "    [Bez]Rohbau und Außenanlagen[end]", "    [Datum]03.02.2025[end]"]
    for typ, length in (("LVStufe", 2), ("LVStufe", 2), ("Position", 4)):
        w += ["    #begin[LVGlied]", "     [Typ]%s[end]" % typ, "     [Laenge]%d[end]" % length,
              "    #end[LVGlied]"]
    w += ["   #end[LVInfo]"]
    oz = []
    for it in bill.items():
        ind = " " * (3 + 2 * len(oz))
        if it[0] == "area":
            oz.append("%2d" % it[2])
            w += [ind + "#begin[LVBereich]", ind + " [OZ]" + "".join(oz) + "[end]",
                  ind + " [Bez]" + it[3] + "[end]"]
        elif it[0] == "end":
            oz.pop()
            w += [" " * (3 + 2 * len(oz)) + "#end[LVBereich]"]
        elif it[0] == "note":
            n = it[1]
            body = rtf(n["long"])
            w += [ind + "#begin[Hinweis]", ind + " #begin[Beschreibung]",
                  ind + "  [Kurztext]" + n["short"] + "[end]",
                  ind + "  [Langtext]" + body[0]] + [ind + "  " + l for l in body[1:-1]]
            w += [ind + "  " + body[-1] + "[end]", ind + " #end[Beschreibung]", ind + "#end[Hinweis]"]
        else:
            p = it[2]
            w += [ind + "#begin[Position]", ind + " [OZ]" + "".join(oz) + "%4d" % it[1] + "[end]"]
            if p["qty"] is not None:
                w += [ind + " [Menge]" + p2000_number(p["qty"], 3) + "[end]"]
            w += [ind + " [ME]" + p["unit"] + "[end]"]
            if p["provis"]:
                w += [ind + " [Bedarf]M[end]"]
            if bill.prices:
                w += [ind + " [EP]" + p2000_number(p["up"], 2) + "[end]",
                      ind + " [GB]" + p2000_number(p["it"], 2) + "[end]"]
            body = rtf(p["long"])
            w += [ind + " #begin[Beschreibung]", ind + "  [Kurztext]" + p["short"] + "[end]",
                  ind + "  [Langtext]" + body[0]] + [ind + "  " + l for l in body[1:-1]]
            w += [ind + "  " + body[-1] + "[end]", ind + " #end[Beschreibung]", ind + "#end[Position]"]
    w += ["  #end[LV]", " #end[Vergabe]", "#end[GAEB]"]
    out.write("\r\n".join(w).encode("cp1252") + b"\r\n")


# ---------------------------------------------------------------- GAEB DA XML

def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_paras(paras, ind):
    w = []
    for para in paras:
        w.append(ind + "<p>")
        for text, bold, under in para:
            style = "font-family:Arial;font-size:10pt;color:rgb(0,0,0);"
            if bold:
                style += "font-weight:bold;"
            if under:
                style += "text-decoration:underline;"
            w.append(ind + ' <span style="%s">%s</span>' % (style, esc(text)))
        w.append(ind + "</p>")
    return w


def xml_text(short, long_paras, ind):
    w = [ind + "<Description>", ind + " <CompleteText>", ind + "  <DetailTxt>", ind + "   <Text>"]
    w += xml_paras(long_paras, ind + "    ")
    w += [ind + "   </Text>", ind + "  </DetailTxt>", ind + "  <OutlineText>", ind + "   <OutlTxt>",
          ind + "    <TextOutlTxt>", ind + '     <p><span style="font-weight:bold;">%s</span></p>' % esc(short),
          ind + "    </TextOutlTxt>", ind + "   </OutlTxt>", ind + "  </OutlineText>",
          ind + " </CompleteText>", ind + "</Description>"]
    return w


def write_xml(bill, out, dp):
    w = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA%s/3.2">' % dp,
         " <GAEBInfo>", "  <Version>3.2</Version>", "  <ProgSystem>gen_bill.py</ProgSystem>",
         " </GAEBInfo>", " <PrjInfo>", "  <NamePrj>GEN-%d</NamePrj>" % bill.positions,
         "  <LblPrj>Erzeugtes Leistungsverzeichnis mit %d Positionen</LblPrj>" % bill.positions,
         "  <Cur>EUR</Cur>", " </PrjInfo>", " <Award>", "  <DP>%s</DP>" % dp,
         "  <AwardInfo><Cur>EUR</Cur></AwardInfo>", "  <OWN>", "   <Address>",
         "    <Name1>Gemeinde Holmtal</Name1>", "    <Street>Am Markt 1</Street>",
         "    <PCode>24103</PCode>", "    <City>Holmtal</City>", "   </Address>",
         "   <AwardNo>V-%d</AwardNo>" % bill.positions, "  </OWN>"]
    for i, paras in enumerate(bill.remarks()):
        w += ["  <AddText>", "   <OutlineAddText><p><span>Vorbemerkung %d</span></p></OutlineAddText>" % (i + 1),
              "   <DetailAddText>"] + xml_paras(paras, "    ") + ["   </DetailAddText>", "  </AddText>"]
    w += ['  <BoQ ID="BOQ1">', "   <BoQInfo>", "    <Name>01</Name>",
          "    <LblBoQ>Rohbau und Außenanlagen</LblBoQ>", "    <Date>2025-02-03</Date>"]
    for typ, length in (("BoQLevel", 2), ("BoQLevel", 2), ("Item", 4)):
        w += ["    <BoQBkdn><Type>%s</Type><Length>%d</Length><Num>Yes</Num></BoQBkdn>" % (typ, length)]
    w += ["   </BoQInfo>", "   <BoQBody>"]
    depth = 0
    in_list = False
    for it in bill.items():
        ind = "    " + "  " * depth
        if it[0] == "area":
            if in_list:
                w.append(ind + "</Itemlist>")
                in_list = False
            w += [ind + '<BoQCtgy ID="C%d_%d" RNoPart="%d">' % (depth, len(w), it[2]),
                  ind + ' <LblTx><p><span style="font-weight:bold;">%s</span></p></LblTx>' % esc(it[3]),
                  ind + " <BoQBody>"]
            depth += 1
        elif it[0] == "end":
            if in_list:
                w.append(ind + "</Itemlist>")
                in_list = False
            depth -= 1
            ind = "    " + "  " * depth
            w += [ind + " </BoQBody>", ind + "</BoQCtgy>"]
        else:
            if not in_list:
                w.append(ind + "<Itemlist>")
                in_list = True
            if it[0] == "note":
                w += [ind + ' <Remark ID="R%d">' % len(w)] + xml_text(it[1]["short"], it[1]["long"], ind + "  ")
                w += [ind + " </Remark>"]
            else:
                p = it[2]
                w += [ind + ' <Item ID="I%d" RNoPart="%d">' % (len(w), it[1])]
                if p["provis"]:
                    w += [ind + "  <Provis>WithTotal</Provis>"]
                if p["qty"] is not None:
                    w += [ind + "  <Qty>%.3f</Qty>" % p["qty"]]
                w += [ind + "  <QU>%s</QU>" % p["unit"]]
                if bill.prices:
                    w += [ind + "  <UP>%.2f</UP>" % p["up"], ind + "  <IT>%.2f</IT>" % p["it"]]
                w += xml_text(p["short"], p["long"], ind + "  ") + [ind + " </Item>"]
    w += ["   </BoQBody>", "  </BoQ>", " </Award>", "</GAEB>"]
    out.write("\n".join(w).encode("utf-8") + b"\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out", help="file to write; .p8x gives GAEB 2000, .x8x GAEB DA XML")
    ap.add_argument("--positions", type=int, required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--prices", action="store_true", help="unit prices and totals")
    a = ap.parse_args()
    ext = os.path.splitext(a.out)[1].lower()
    if len(ext) != 4 or ext[1] not in "px" or ext[2] != "8":
        sys.exit("the extension must be .p8x or .x8x")
    dp = ext[2:4]  # the exchange phase of the extension
    bill = Bill(a.positions, a.seed, a.prices)
    with open(a.out, "wb") as out:
        (write_p2000 if ext[1] == "p" else write_xml)(bill, out, dp)


if __name__ == "__main__":
    main()
