// The opening of the report: the project block with its rows, the shaded headings and the
// preliminary remarks, compared with the content lines they should write.
//
// The block's title stands at baseline 103, the phase at 125, the rows begin at y 140; a row's
// text lines are 1.28 x 9.5 = 12.16 high (baseline 9.5 below the line's top), values start at
// x 160, and 4 pt follow every row. "Wort" is 2111 wide (20.0545 at 9.5), a blank 278 (2.641).

#include <gtest/gtest.h>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// One row from the top of its first line: the caption on the first line, then the value's lines
// (escaped; an empty one draws nothing). Moves Top below the row's gap.
std::vector<std::string> Row(double& Top, const std::string& Caption,
                             const std::vector<std::string>& Values) {
  TExpect E;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    const double B = Top + 12.16 * static_cast<double>(I) + 9.5;
    if (I == 0) E << Txt(F1, 8, 45, B, Caption, 0.4);
    if (!Values[I].empty()) E << Txt(F1, 9.5, 160, B, Values[I]);
  }
  Top += 12.16 * static_cast<double>(Values.size()) + 4;
  return E;
}

std::string Words(int N, const std::string& W, bool TrailingBlank = false) {
  std::string R;
  for (int I = 0; I < N; ++I) R += (I > 0 ? " " : "") + W;
  return TrailingBlank ? R + " " : R;
}

TEST(ReportProject, ProjectBlockRows) {
  struct TCase {
    const char* Name;
    void (*Fill)(TGaebDoc&);
    const char* Source;
    const char* Phase;  // escaped
    std::vector<std::pair<std::string, std::vector<std::string>>> Rows;
    double WantY;  // 16 below the closing rule, which lies 6 below the last row's gap
  };
  const TCase Cases[] = {
      {"no data: only format and source file",
       [](TGaebDoc& D) { D.SourceFormat = u"GAEB DA XML 3.2"; },
       "a.x83",
       "Leistungsverzeichnis",
       {{"Datenformat", {"GAEB DA XML 3.2"}}, {"Quelldatei", {"a.x83"}}},
       140 + 2 * 16.16 + 22},
      {"every row",
       [](TGaebDoc& D) {
         D.PrjBez = u"Neubau Kita";
         D.PrjName = u"K-17";
         D.LVName = u"01";  // without a label the value ends with the dash
         D.AGAdresse = {u"Stadt Holmtal", u"", u"Rathausplatz 1"};
         D.VergNr = u"\nV-1";  // the caption then stands on an empty first line
         D.LVDatum = u"01.02.2025";
         D.Waehrung = u"EUR";
         D.SourceFormat = u"GAEB 2000";
         D.DP = u"84";
         D.ProgSystem = u" \n \n";  // only blanks and line feeds: no row
       },
       "b.p84",
       "Angebotsabgabe",
       {{"Projekt", {"Neubau Kita \\(K-17\\)"}},
        {"Leistungsverzeichnis", {"01 \\226 "}},
        {"Auftraggeber", {"Stadt Holmtal", "", "Rathausplatz 1"}},
        {"Vergabenummer", {"", "V-1"}},
        {"Datum", {"01.02.2025"}},
        {"W\\344hrung", {"EUR"}},
        {"Datenformat", {"GAEB 2000, DA 84 \\226 Angebotsabgabe"}},
        {"Quelldatei", {"b.p84"}}},
       140 + 6 * 16.16 + 3 * 12.16 + 4 + 2 * 12.16 + 4 + 22},
      {"name alone, label alone, unknown phase",
       [](TGaebDoc& D) {
         D.PrjName = u"K-17";
         D.LVBez = u"Rohbau";
         D.SourceFormat = u"GAEB DA XML 3.3";
         D.DP = u"99";
       },
       "c.x99",
       "Leistungsverzeichnis",
       {{"Projekt", {"K-17"}},
        {"Leistungsverzeichnis", {"Rohbau"}},
        {"Datenformat", {"GAEB DA XML 3.3, DA 99 \\226 Leistungsverzeichnis"}},
        {"Quelldatei", {"c.x99"}}},
       140 + 4 * 16.16 + 22},
      // 17 words and their blanks reach 385.82; the 18th would end at 405.88 > 390.
      {"a long value wraps within 390",
       [](TGaebDoc& D) { D.PrjBez = Utf8ToUtf16(Words(20, "Wort")); },
       "d.x83",
       "Leistungsverzeichnis",
       {{"Projekt", {Words(17, "Wort", true), Words(3, "Wort")}}, {"Quelldatei", {"d.x83"}}},
       140 + 2 * 12.16 + 4 + 16.16 + 22},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    C.Fill(Doc);
    TReport R(Doc, Utf8ToUtf16(C.Source), false);
    TA::StartPage(R);
    const std::size_t Header = SplitLines(TA::Pdf(R).Page(0).Content).size();
    TA::Y(R) = 500;  // wherever it stands, the block begins at the top of the first page
    TA::EmitProjectBlock(R);

    TExpect Want;
    Want << Txt(F2, 18, 45, 103, "Leistungsverzeichnis") << Txt(F1, 11, 45, 125, C.Phase, 0.35);
    double Top = 140;
    for (const auto& [Caption, Values] : C.Rows) Want << Row(Top, Caption, Values);
    Want << Rule(45, Top + 6, 550, Top + 6, 0.8, 0);
    SCOPED_TRACE(C.Name);
    ExpectLines(PageLines(TA::Pdf(R), 0, Header), Want);
    EXPECT_NEAR(TA::Y(R), C.WantY, 2e-3);
    EXPECT_NEAR(TA::Y(R), Top + 22, 2e-3);
    EXPECT_EQ(TA::Pdf(R).PageCount(), 1);
  }
}

TEST(ReportProject, Headings) {
  struct TCase {
    const char* Name;
    float Y0;
    const char16_t* OZ;
    std::u16string Text;
    float Size;
    int WantPage;
    std::vector<std::string> Want;  // what the heading draws on that page
    double WantY;
  };
  const TCase Cases[] = {
      // 18.44 high at 10.5, baseline 2.5 + 10.5 below its top; 7 pt follow.
      {"heading at 10.5", 100, u"1", u"Rohbau", 10.5f, 0,
       TExpect{} << Band(41, 100, 513, 18.44, 0.9) << Txt(F2, 10.5, 45, 113, "1")
                 << Txt(F2, 10.5, 100, 113, "Rohbau"),
       125.44},
      {"heading at 9.5", 100, u"1.1", u"Erdarbeiten", 9.5f, 0,
       TExpect{} << Band(41, 100, 513, 17.16, 0.9) << Txt(F2, 9.5, 45, 112, "1.1")
                 << Txt(F2, 9.5, 100, 112, "Erdarbeiten"),
       124.16},
      // 59 pt would remain below it: the heading goes to the next page.
      {"less than 60 pt below", 712.45f, u"2", u"Ausbau", 10.5f, 1,
       TExpect{} << Band(41, 78, 513, 18.44, 0.9) << Txt(F2, 10.5, 45, 91, "2")
                 << Txt(F2, 10.5, 100, 91, "Ausbau"),
       103.44},
      {"61 pt below", 710.45f, u"2", u"Ausbau", 10.5f, 0,
       TExpect{} << Band(41, 710.45, 513, 18.44, 0.9) << Txt(F2, 10.5, 45, 723.45, "2")
                 << Txt(F2, 10.5, 100, 723.45, "Ausbau"),
       735.89},
      // 16 bold words and their blanks reach 429.24 at 10.5; the 17th would end at 453.15. Every
      // line gets its band, only the first the number.
      {"wrapped heading", 100, u"3", Utf8ToUtf16(Words(18, "Wort")), 10.5f, 0,
       TExpect{} << Band(41, 100, 513, 18.44, 0.9) << Txt(F2, 10.5, 45, 113, "3")
                 << Txt(F2, 10.5, 100, 113, Words(16, "Wort", true))
                 << Band(41, 118.44, 513, 18.44, 0.9) << Txt(F2, 10.5, 100, 131.44, Words(2, "Wort")),
       143.88},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", false);
    TA::StartPage(R);
    const std::size_t Header = SplitLines(TA::Pdf(R).Page(0).Content).size();
    TA::Y(R) = C.Y0;
    TA::EmitHeading(R, C.OZ, C.Text, C.Size);
    SCOPED_TRACE(C.Name);
    ASSERT_EQ(TA::Pdf(R).PageCount(), C.WantPage + 1);
    ExpectLines(PageLines(TA::Pdf(R), C.WantPage, Header), C.Want);
    EXPECT_NEAR(TA::Y(R), C.WantY, 2e-3);
  }
}

TEST(ReportProject, PreliminaryRemarks) {
  // None: no heading, no space.
  {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", false);
    TA::StartPage(R);
    const std::string Before = TA::Pdf(R).Page(0).Content;
    TA::Y(R) = 200;
    TA::EmitPreamble(R);
    EXPECT_EQ(TA::Pdf(R).Page(0).Content, Before);
    EXPECT_EQ(TA::Y(R), 200);
  }
  // The heading, then the paragraphs at 9 pt (11.52 per line) with their styles, an empty one
  // keeping its line, a picture of 40 x 30 px (30 x 22.5 pt, 3 pt above and below); 14 pt follow.
  TGaebDoc Doc;
  Doc.Vorbemerkungen = {Para(u"Erste Zeile"), Para({}), Para({{u"Fett", Bold}}),
                        PicturePara(ikPng, GreyPng(40, 30))};
  TReport R(Doc, u"a.x83", false);
  TA::StartPage(R);
  const std::size_t Header = SplitLines(TA::Pdf(R).Page(0).Content).size();
  TA::Y(R) = 200;
  TA::EmitPreamble(R);
  ExpectLines(PageLines(TA::Pdf(R), 0, Header),
              TExpect{} << Band(41, 200, 513, 18.44, 0.9) << Txt(F2, 10.5, 100, 213, "Vorbemerkungen")
                        << Txt(F1, 9, 100, 234.44, "Erste Zeile") << Txt(F2, 9, 100, 257.48, "Fett")
                        << Pic(0, 100, 263, 30, 22.5));
  EXPECT_NEAR(TA::Y(R), 302.5, 2e-3);
}

} // namespace
