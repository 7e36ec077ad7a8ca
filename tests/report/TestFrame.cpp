// The page frame: header texts and captions, footers with the page count, the document's
// metadata, number texts.

#include <gtest/gtest.h>

#include <map>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

TEST(ReportFrame, NumberAndUnitTexts) {
  TGaebDoc Doc;
  TReport R(Doc, u"a.x83", false);
  EXPECT_EQ(TReportTestAccess::FmtMoney(R, -1234.5), u"-1.234,50");
  EXPECT_EQ(TReportTestAccess::FmtMoney(R, 0), u"0,00");
  EXPECT_EQ(TReportTestAccess::FmtQty(R, 1000), u"1.000,000");
  EXPECT_EQ(UnitText(u"M3"), u"m\u00B3");
  EXPECT_EQ(UnitText(u"m2 "), u"m2 ");
}

// Widths in bold 9: "Neubau" 3667, "Rohbau" 3722, "LV 01 – Rohbau" 7502, "LV 01 – " 3780 (the
// trailing blank counts), "c" 556, "…" 1000; "Stand: 01.02.2025" is 8173 in regular 7.5, and
// "EP [CHF]", "GP [CHF]" are 4333 and 4444 in bold 7.5.
TEST(ReportFrame, PageHeader) {
  struct TCase {
    const char* Name;
    void (*Fill)(TGaebDoc&);
    THeader Want;
  };
  const TCase Cases[] = {
      {"every text",
       [](TGaebDoc& D) {
         D.PrjBez = u"Neubau";
         D.PrjName = u"N-1";
         D.LVName = u"01";
         D.LVBez = u"Rohbau";
         D.DP = u"81";
         D.LVDatum = u"01.02.2025";
         D.Waehrung = u"CHF";
       },
       {.Left = "Neubau", .Right = "LV 01 \\226 Rohbau", .RightUnits = 7502,
        .Phase = "Leistungsbeschreibung \\(DA 81\\)", .Stand = "Stand: 01.02.2025", .StandUnits = 8173,
        .Cur = "CHF", .EPUnits = 4333, .GPUnits = 4444}},
      {"project name when the label is empty, no date, EUR by default",
       [](TGaebDoc& D) {
         D.PrjName = u"Neubau";
         D.LVName = u"01";
         D.LVBez = u"Rohbau";
       },
       {.Left = "Neubau", .Right = "LV 01 \\226 Rohbau", .RightUnits = 7502, .Phase = "Leistungsverzeichnis"}},
      {"bill name without label keeps the dash",
       [](TGaebDoc& D) { D.LVName = u"01"; },
       {.Right = "LV 01 \\226 ", .RightUnits = 3780, .Phase = "Leistungsverzeichnis"}},
      {"bill label alone", [](TGaebDoc& D) { D.LVBez = u"Rohbau"; },
       {.Right = "Rohbau", .RightUnits = 3722, .Phase = "Leistungsverzeichnis"}},
      // 240 - 9 leaves room for 46 bold c (5.004 each), 250 - 9 for 48.
      {"long titles shortened",
       [](TGaebDoc& D) {
         D.PrjBez = std::u16string(100, u'c');
         D.LVBez = std::u16string(100, u'c');
       },
       {.Left = std::string(46, 'c') + "\\205", .Right = std::string(48, 'c') + "\\205",
        .RightUnits = 48 * 556 + 1000, .Phase = "Leistungsverzeichnis"}},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    C.Fill(Doc);
    TReport R(Doc, u"a.x83", false);
    TA::StartPage(R);
    TA::StartPage(R);
    SCOPED_TRACE(C.Name);
    // The same header on every page.
    ExpectLines(PageLines(TA::Pdf(R), 0), HeaderLines(C.Want));
    ExpectLines(PageLines(TA::Pdf(R), 1), HeaderLines(C.Want));
    EXPECT_EQ(TA::Y(R), 78);
  }
}

TEST(ReportFrame, Footers) {
  const TFixedClock Clock(Feb1st2025);
  struct TCase {
    const char* Name;
    std::u16string Source;
    int Pages;
    std::string Want;  // the source name as printed
  };
  // The tail is 30678 wide (214.746 at 7), which leaves the name 505 - 70 - 214.746 = 220.254:
  // 60 c (3.5 each) and "…" (7).
  const TCase Cases[] = {
      {"one page", u"kita.x83", 1, "kita.x83"},
      {"three pages", u"kita.x83", 3, "kita.x83"},
      {"long source name", std::u16string(70, u'c') + u".x83", 2, std::string(60, 'c') + "\\205"},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, C.Source, false);
    for (int I = 0; I < C.Pages; ++I) TA::StartPage(R);
    const std::size_t Header = SplitLines(TA::Pdf(R).Page(0).Content).size();
    TA::DrawFooters(R);
    SCOPED_TRACE(C.Name);
    for (int I = 0; I < C.Pages; ++I)
      ExpectLines(PageLines(TA::Pdf(R), I, Header), FooterLines(C.Want, I + 1, C.Pages));
  }
}

// What a PDF reader shows as the document's properties.
TEST(ReportFrame, Metadata) {
  REQUIRE_TOOLS("pdfinfo");
  struct TCase {
    const char16_t *LVName, *LVBez, *PrjBez, *DP;
    const char *Title, *Subject;
  };
  // Only the ends are trimmed: an empty bill name leaves two blanks inside the title.
  const TCase Cases[] = {
      {u"01", u"Rohbau", u"Neubau Kita", u"83", "LV 01 Rohbau", "Neubau Kita Angebotsaufforderung (DA 83)"},
      {u"", u"Rohbau", u"", u"", "LV  Rohbau", "Leistungsverzeichnis"},
      {u"", u"", u"Neubau", u"86", "LV", "Neubau Auftragserteilung (DA 86)"},
      // Every character is kept, in composed form: signs without a byte of their own, with
      // or without a dash or euro sign beside them.
      {u"F", u"\u2264 5 \u20AC \u03A9", u"D\u00E4mmung \u03BB", u"83", "LV F ≤ 5 € Ω",
       "Dämmung λ Angebotsaufforderung (DA 83)"},
      {u"2", u"Gru\u0308ndung", u"Tu\u0308r \u2264 2 m", u"", "LV 2 Gründung",
       "Tür ≤ 2 m Leistungsverzeichnis"},
  };
  TTempDir Dir;
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    Doc.LVName = C.LVName;
    Doc.LVBez = C.LVBez;
    Doc.PrjBez = C.PrjBez;
    Doc.DP = C.DP;
    ExportPdf(Doc, Utf8ToUtf16((Dir / "m.pdf").string()), u"m.x83", false);
    std::string Info;
    ASSERT_EQ(RunCommand("pdfinfo -enc UTF-8 " + Quote(Dir / "m.pdf"), Info, false), 0);
    std::map<std::string, std::string> Fields;
    for (const std::string& L : SplitLines(Info)) {
      const std::size_t Colon = L.find(':');
      const std::size_t Value = L.find_first_not_of(' ', Colon + 1);
      if (Colon != std::string::npos && Value != std::string::npos)
        Fields[L.substr(0, Colon)] = L.substr(Value);
    }
    EXPECT_EQ(Fields["Title"], C.Title);
    EXPECT_EQ(Fields["Subject"], C.Subject);
    EXPECT_EQ(Fields["Creator"], "Quendal der Velmor IT Holmtal GmbH");
  }
}

TEST(ReportFrame, FormOptionHasNoEffectOnPricedBill) {
  TTempDir Dir;
  TGaebDoc Doc;
  auto Pos = std::make_unique<TGaebItem>(gkPosition);
  Pos->OZ = u"1";
  Pos->Menge = 2;
  Pos->HasMenge = true;
  Pos->EP = 10;
  Pos->HasEP = true;
  Doc.Items.push_back(std::move(Pos));
  TReport R(Doc, u"a.x83", true);
  EXPECT_FALSE(TA::FormMode(R));
  R.Execute(Utf8ToUtf16((Dir / "p.pdf").string()));
  EXPECT_EQ(TA::Pdf(R).FieldCount(), 0);

  TGaebDoc Unpriced;
  TReport F(Unpriced, u"a.x83", true);
  EXPECT_TRUE(TA::FormMode(F));
}

} // namespace
