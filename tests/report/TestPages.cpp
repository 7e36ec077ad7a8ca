// Whole pages of small bills, compared line by line with the content stream they should have,
// and the same bills read back from the written file.
//
// Layout as worked out by hand: the project block's rows begin at y 140 and take 12.16 per
// line plus 4 per row; the rule lies 6 below them and the remarks' heading 16 below the rule
// (18.44 high, 7 below); remark lines take 11.52.

#include <gtest/gtest.h>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// One project-block row of one line with its top at Top.
std::vector<std::string> Row(double Top, const std::string& Caption, const std::string& Value) {
  return TExpect{} << Txt(F1, 8, 45, Top + 9.5, Caption, 0.4) << Txt(F1, 9.5, 160, Top + 9.5, Value);
}

std::vector<std::string> BlockTitle(const std::string& Phase) {
  return TExpect{} << Txt(F2, 18, 45, 103, "Leistungsverzeichnis") << Txt(F1, 11, 45, 125, Phase, 0.35);
}

// A bill without items and prices, in Swiss francs, with two paragraphs of remarks.
void FillKita(TGaebDoc& D) {
  D.PrjBez = u"Neubau Kita";
  D.LVName = u"01";
  D.LVBez = u"Rohbau";
  D.LVDatum = u"01.02.2025";
  D.DP = u"83";
  D.Waehrung = u"CHF";
  D.SourceFormat = u"GAEB DA XML 3.2";
  D.ProgSystem = u"Velmor AVA";
  D.Vorbemerkungen = {Para(u"Preise in \u20AC \u2013 netto, Ma\u00DFe in m\u00B2."),
                      Para({{u"Hinweis:", Bold}, {u" Zufahrt \u00FCber Hofstra\u00DFe.", Plain}})};
}

TEST(ReportPages, BillWithRemarksAndSummary) {
  const TFixedClock Clock(Feb1st2025);
  TTempDir Dir;
  TGaebDoc Doc;
  FillKita(Doc);
  TReport R(Doc, u"kita.x83", false);
  R.Execute(Utf8ToUtf16((Dir / "kita.pdf").string()));
  const TPdfDocument& Pdf = TA::Pdf(R);
  ASSERT_EQ(Pdf.PageCount(), 2);

  // "LV 01 – Rohbau" 7502 in bold 9, "Stand: 01.02.2025" 8173 in regular 7.5, "EP [CHF]" and
  // "GP [CHF]" 4333 and 4444 in bold 7.5.
  const THeader Header{.Left = "Neubau Kita", .Right = "LV 01 \\226 Rohbau", .RightUnits = 7502,
                       .Phase = "Angebotsaufforderung \\(DA 83\\)", .Stand = "Stand: 01.02.2025",
                       .StandUnits = 8173, .Cur = "CHF", .EPUnits = 4333, .GPUnits = 4444};
  // Seven rows from 140 end at 253.12, the rule at 259.12, the heading at 275.12 with its text
  // at 288.12, the remarks at 300.56 and 312.08; "Hinweis:" in bold 9 is 37.008 wide.
  ExpectLines(PageLines(Pdf, 0),
              TExpect{} << HeaderLines(Header) << BlockTitle("Angebotsaufforderung")
                        << Row(140, "Projekt", "Neubau Kita") << Row(156.16, "Leistungsverzeichnis", "01 \\226 Rohbau")
                        << Row(172.32, "Datum", "01.02.2025") << Row(188.48, "W\\344hrung", "CHF")
                        << Row(204.64, "Datenformat", "GAEB DA XML 3.2, DA 83 \\226 Angebotsaufforderung")
                        << Row(220.8, "Erstellt mit", "Velmor AVA") << Row(236.96, "Quelldatei", "kita.x83")
                        << Rule(45, 259.12, 550, 259.12, 0.8, 0) << Band(41, 275.12, 513, 18.44, 0.9)
                        << Txt(F2, 10.5, 100, 288.12, "Vorbemerkungen")
                        << Txt(F1, 9, 100, 309.56, "Preise in \\200 \\226 netto, Ma\\337e in m\\262.")
                        << Txt(F2, 9, 100, 321.08, "Hinweis:")
                        << Txt(F1, 9, 137.008, 321.08, " Zufahrt \\374ber Hofstra\\337e.")
                        << FooterLines("kita.x83", 1, 2));

  // The summary page of a bill without prices: heading, a 10 pt gap, the net total (26 high,
  // baseline 15 below its top, two write-in rules), the VAT line (22, baseline 14), the gross
  // total, and 60 below the block the place and signature rules.
  ExpectLines(PageLines(Pdf, 1),
              TExpect{} << HeaderLines(Header) << Band(41, 78, 513, 18.44, 0.9)
                        << Txt(F2, 10.5, 100, 91, "Zusammenstellung")
                        << Txt(F2, 10, 100, 128.44, "Gesamtsumme netto")
                        << Rule(460, 130.44, 550, 130.44, 0.8, 0.3) << Rule(460, 132.44, 550, 132.44, 0.8, 0.3)
                        << Txt(F2, 9, 100, 153.44, "zzgl. Umsatzsteuer  ______ %")
                        << Rule(460, 155.44, 550, 155.44, 0.5, 0.3)
                        << Txt(F2, 10, 100, 176.44, "Gesamtsumme brutto")
                        << Rule(460, 178.44, 550, 178.44, 0.8, 0.3) << Rule(460, 180.44, 550, 180.44, 0.8, 0.3)
                        << Rule(45, 247.44, 245, 247.44, 0.5, 0) << Txt(F1, 7.5, 45, 257.44, "Ort, Datum", 0.4)
                        << Rule(320, 247.44, 550, 247.44, 0.5, 0)
                        << Txt(F1, 7.5, 320, 257.44, "Unterschrift / Firmenstempel des Bieters", 0.4)
                        << FooterLines("kita.x83", 2, 2));
}

// Sixty one-line paragraphs of remarks after a four-row project block: the remarks begin at
// 252.08, line 46 (from 0) would end at 793.52, so lines 46 to 59 continue on page 2 and the
// summary takes page 3.
void FillLong(TGaebDoc& D) {
  D.PrjName = u"Neubau";
  D.LVName = u"01";
  D.SourceFormat = u"GAEB 2000";
  for (int I = 1; I <= 60; ++I) D.Vorbemerkungen.push_back(Para(u"Zeile " + Utf8ToUtf16(std::to_string(I))));
}
const std::u16string LongSource = std::u16string(70, u'c') + u".x83";

TEST(ReportPages, RemarksContinuedOnASecondPage) {
  const TFixedClock Clock(Feb1st2025);
  TTempDir Dir;
  TGaebDoc Doc;
  FillLong(Doc);
  TReport R(Doc, LongSource, false);
  R.Execute(Utf8ToUtf16((Dir / "long.pdf").string()));
  ASSERT_EQ(TA::Pdf(R).PageCount(), 3);

  TExpect Want;
  // The project name as left title; "LV 01 – " is 3780 wide in bold 9; no date, no phase, the
  // currency by default.
  Want << HeaderLines(
      {.Left = "Neubau", .Right = "LV 01 \\226 ", .RightUnits = 3780, .Phase = "Leistungsverzeichnis"});
  for (int I = 46; I < 60; ++I)
    Want << Txt(F1, 9, 100, 78 + 11.52 * (I - 46) + 9, "Zeile " + std::to_string(I + 1));
  // The footer's name is cut to 220.254 pt: 60 c and "…".
  Want << FooterLines(std::string(60, 'c') + "\\205", 2, 3);
  ExpectLines(PageLines(TA::Pdf(R), 1), Want);
  EXPECT_NE(TA::Pdf(R).Page(0).Content.find("(Zeile 46) Tj"), std::string::npos);
}

// The same bills as a reader sees them: titles and page numbers on every page, the project
// block's rows, the remarks with their umlauts, euro sign and dash.
TEST(ReportPages, ReadBackFromTheFile) {
  REQUIRE_TOOLS("pdftotext qpdf");
  TTempDir Dir;
  struct TCase {
    void (*Fill)(TGaebDoc&);
    std::u16string Source;
    std::vector<std::string> EveryPage;
    std::vector<std::string> FirstPage;
    int Pages;
  };
  const TCase Cases[] = {
      {FillKita, u"kita.x83", {"Neubau Kita", "LV 01 \u2013 Rohbau", "Stand: 01.02.2025", "EP [CHF]"},
       {"Projekt Neubau Kita", "Leistungsverzeichnis 01 \u2013 Rohbau", "Währung CHF",
        "Datenformat GAEB DA XML 3.2, DA 83 \u2013 Angebotsaufforderung", "Erstellt mit Velmor AVA",
        "Quelldatei kita.x83", "Vorbemerkungen", "Preise in \u20AC \u2013 netto, Maße in m\u00B2.",
        "Hinweis: Zufahrt über Hofstraße."},
       2},
      {FillLong, LongSource, {"Neubau", "LV 01 \u2013", "Leistungsverzeichnis", "EP [EUR]"},
       {"Projekt Neubau", "Zeile 46"}, 3},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    C.Fill(Doc);
    const auto File = Dir / "read.pdf";
    ExportPdf(Doc, Utf8ToUtf16(File.string()), C.Source, false);
    EXPECT_EQ(QpdfProblems(File), "");
    const std::vector<std::string> Pages = PdfPagesText(File);
    ASSERT_EQ(static_cast<int>(Pages.size()), C.Pages);
    for (int I = 0; I < C.Pages; ++I) {
      SCOPED_TRACE("page " + std::to_string(I + 1));
      const std::string& P = Pages[static_cast<std::size_t>(I)];
      EXPECT_NE(P.find("Seite " + std::to_string(I + 1) + " von " + std::to_string(C.Pages)), std::string::npos);
      for (const std::string& T : C.EveryPage) EXPECT_NE(P.find(T), std::string::npos) << T;
      if (I > 0) continue;
      for (const std::string& T : C.FirstPage) EXPECT_NE(P.find(T), std::string::npos) << T << "\n" << P;
    }
    EXPECT_EQ(WordsOutsideFrame(File), std::vector<std::string>{});
  }
}

} // namespace
