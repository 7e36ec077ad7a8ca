// Ordinal numbers, labels and amounts as a reader sees them: a number too wide for its column
// stands whole on a line of its own and never overlaps anything; deep bills stay inside the
// page; control characters in labels and titles print as blanks; unit prices keep a third
// decimal; totals add up in whole cents without drift.

#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;

namespace {

using TA = TReportTestAccess;

// Every word of every page overlaps no other, drawn or read back by pdftotext, and stays in
// the page frame.
void ExpectNoOverlap(TReport& R, const TTempDir& T) {
  const auto File = Execute(R, T);
  const TPdfDocument& Pdf = TA::Pdf(R);
  for (std::int32_t I = 0; I < Pdf.PageCount(); ++I)
    EXPECT_EQ(OverlappingBoxes(DrawnWords(Pdf, I)), std::vector<std::string>{}) << "page " << I;
  for (const auto& Page : ReaderWords(PdfToText(File, "-bbox-layout")))
    EXPECT_EQ(OverlappingBoxes(Page), std::vector<std::string>{});
  EXPECT_EQ(WordsOutsideFrame(File), std::vector<std::string>{});
}

// Every text drawn on any page with this text.
std::vector<TOp> TextsOf(const TPdfDocument& Pdf, const std::string& Text) {
  std::vector<TOp> R;
  for (std::int32_t I = 0; I < Pdf.PageCount(); ++I)
    for (const TOp& Op : PageOps(Pdf, I))
      if (Op.Kind == TOp::Text && Op.Str == Text) R.push_back(Op);
  return R;
}

} // namespace

// At the boundary: in bold 9, 0AWWWmm ends 0.008 pt before the 2-pt gap, 0GWWmmm 0.001 pt
// inside it; the top-level heading is set in 10.5, where 0AWWWmm does not fit either.
// 01.10.10.10.10.0002 is a real bill's number.
TEST(WideNumbers, StandApartExactlyWhenTheyDoNotFit) {
  REQUIRE_TOOLS("pdftotext");
  struct TCase {
    const char16_t* OZ;
    bool ApartAt9, ApartInHeading;
  } Cases[] = {{u"01.02.0010", false, false},
               {u"0AWWWmm", false, true},
               {u"0GWWmmm", true, true},
               {u"01.10.10.10.10.0002", true, true}};
  ASSERT_FLOAT_EQ(TPdfDocument::TextWidth(u"0AWWWmm", pfBold, 9), 52.992f);
  ASSERT_FLOAT_EQ(TPdfDocument::TextWidth(u"0GWWmmm", pfBold, 9), 53.001f);
  for (const TCase& C : Cases) {
    const std::string OZ = Utf16ToUtf8(C.OZ);
    for (const bool Heading : {false, true}) {
      SCOPED_TRACE(OZ + (Heading ? " heading" : " position"));
      const bool Apart = Heading ? C.ApartInHeading : C.ApartAt9;
      TGaebDoc Doc;
      TGaebItem& A = Add(Doc, gkBereich, Heading ? C.OZ : u"1", u"Abschnitt");
      SetQty(Add(A, gkPosition, Heading ? u"1.1" : C.OZ, u"Position mit Text"), 2, u"m", 3.5);
      TReport R(Doc, u"x.x86", false);
      TTempDir T;
      ExpectNoOverlap(R, T);
      const TDrawn D(TA::Pdf(R));
      const TOp& No = D.Text(OZ);
      const TOp& Text = D.Text(Heading ? "Abschnitt" : "Position mit Text");
      EXPECT_EQ(No.X, 45);
      EXPECT_EQ(No.Size, Heading ? 10.5f : 9);
      EXPECT_EQ(No.Font, 2);
      SCOPED_TRACE(Text.Str + " " + std::to_string(Text.Y) + " " + std::to_string(No.Y));
      if (Apart)
        EXPECT_NEAR(Text.Y - No.Y, Heading ? 18.44f : 11.52f, 0.01f);  // the line below
      else
        EXPECT_EQ(Text.Y, No.Y);
      // The summary row draws the area's number the same way, in bold 9 at x 45.
      if (Heading) {
        const auto Rows = TextsOf(TA::Pdf(R), OZ);
        ASSERT_EQ(Rows.size(), 2u);
        const TOp Label = TextsOf(TA::Pdf(R), "Abschnitt").back();
        EXPECT_EQ(Rows[1].Y < Label.Y, C.ApartAt9);
      }
    }
  }
  // Whether a number fits is decided on its width alone, wherever it stands.
  const float W = TPdfDocument::TextWidth(u"01.10.0010", pfBold, 9);
  EXPECT_TRUE(NumberFits(u"01.10.0010", pfBold, 9, 98 - W - 2, 98));
  EXPECT_FALSE(NumberFits(u"01.10.0010", pfBold, 9, 98.1f - W - 2, 98));
}

// A 64-level number of 255 places, in a bill nested 64 levels deep: the number is cut after
// its dots into lines that fit the page, all of it printed, nothing overlapping.
TEST(WideNumbers, SixtyFourLevelsOfTwoHundredFiftyFivePlaces) {
  REQUIRE_TOOLS("pdftotext");
  std::u16string OZ;
  for (int L = 0; L < 64; ++L) {
    if (L > 0) OZ += u'.';
    OZ += L < 63 ? u"1234" : u"123";
  }
  TGaebDoc Doc;
  TGaebItem* Cur = nullptr;
  std::size_t Dot = 0;
  for (int L = 0; L < 63; ++L) {
    Dot = OZ.find(u'.', Dot + 1);
    TGaebItem& A = Cur ? Add(*Cur, gkBereich, OZ.substr(0, Dot), u"Ebene")
                       : Add(Doc, gkBereich, OZ.substr(0, Dot), u"Ebene");
    Cur = &A;
  }
  SetQty(Add(*Cur, gkPosition, OZ, u"Tiefe Position"), 1, u"St", 10);
  TReport R(Doc, u"deep.x86", false);
  TTempDir T;
  ExpectNoOverlap(R, T);
  // The position's number, piece after piece, each at x 45 in bold 9.
  std::string Joined;
  for (std::int32_t I = 0; I < TA::Pdf(R).PageCount() && Joined.size() < OZ.size(); ++I)
    for (const TOp& Op : BodyOps(TA::Pdf(R), I)) {
      if (Op.Kind != TOp::Text || Op.X != 45 || Op.Font != 2 || Op.Size != 9) continue;
      if (Joined.empty() && Op.Str.rfind("1234.1234", 0) != 0) continue;
      if (Joined.size() + Op.Str.size() > OZ.size() ||
          Utf8ToUtf16(Joined + Op.Str) != OZ.substr(0, Joined.size() + Op.Str.size())) {
        Joined.clear();
        continue;
      }
      Joined += Op.Str;
      if (Joined.size() == OZ.size()) break;
    }
  EXPECT_EQ(Utf8ToUtf16(Joined), OZ);
}

// Summary rows indent 12 points a level until the label would keep less than 200 points.
TEST(WideNumbers, DeepSummaryRowsStayOnThePage) {
  REQUIRE_TOOLS("pdftotext");
  TGaebDoc Doc;
  TGaebItem* Cur = &Add(Doc, gkBereich, u"1", u"Ebene 0");
  for (int L = 1; L < 256; ++L)
    Cur = &Add(*Cur, gkBereich, u"1", u"Ebene " + Utf8ToUtf16(std::to_string(L)));
  SetQty(Add(*Cur, gkPosition, u"1", u"Position"), 1, u"St", 10);
  TReport R(Doc, u"deep.x86", false);
  TTempDir T;
  ExpectNoOverlap(R, T);
  const TPdfDocument& Pdf = TA::Pdf(R);
  struct TCase {
    int Level;
    float X;
  } Cases[] = {{0, 100}, {3, 136}, {12, 244}, {13, 244}, {255, 244}};
  for (const TCase& C : Cases) {
    const auto Rows = TextsOf(Pdf, "Ebene " + std::to_string(C.Level));
    ASSERT_FALSE(Rows.empty());
    EXPECT_EQ(Rows.back().X, C.X) << C.Level;
  }
}

// A heading taller than what is left under the top of a page starts right there.
TEST(WideNumbers, HeadingAtTheTopOfAPageStaysThere) {
  TGaebDoc Doc;
  TReport R(Doc, u"x.x86", false);
  TA::StartPage(R);
  std::u16string Long;
  for (int I = 0; I < 600; ++I) Long += u"Überschrift ";
  TA::EmitHeading(R, u"1", Long, 10.5f);
  const TDrawn D(TA::Pdf(R));
  EXPECT_EQ(D.PageOf("1"), 0);
  EXPECT_EQ(D.Text("1").Y, 78 + 2.5f + 10.5f);
}

// Tabs and other control characters print as blanks in the sum line, the summary row, the
// remark of a position, the page titles and the footer.
TEST(WideNumbers, ControlCharactersInLabelsPrintAsBlanks) {
  REQUIRE_TOOLS("pdftotext");
  TGaebDoc Doc;
  Doc.PrjBez = u"Projekt\tA";
  Doc.LVName = u"7";
  Doc.LVBez = u"LV\tB";
  Doc.LVDatum = u"01.02.2024\t";
  TGaebItem& A = Add(Doc, gkBereich, u"1", u"Rohbau\tArbeiten");
  TGaebItem& P = SetQty(Add(A, gkPosition, u"1.1", u"Position"), 2, u"m", 3.5);
  P.Bedarf = u"Bedarf\x01sposition";
  TReport R(Doc, u"x\ty.x86", false);
  TTempDir T;
  const auto File = Execute(R, T);
  const TPdfDocument& Pdf = TA::Pdf(R);
  for (std::int32_t I = 0; I < Pdf.PageCount(); ++I)
    for (const TOp& Op : PageOps(Pdf, I))
      for (char C : Op.Str) EXPECT_GE(static_cast<unsigned char>(C), 0x20) << Op.Str;
  const std::string Text = PdfToText(File, "-enc UTF-8");
  for (const char* Want : {"Summe 1 Rohbau Arbeiten", "Rohbau Arbeiten", "Bedarf sposition",
                           "Projekt A", "LV 7 \xE2\x80\x93 LV B", "Stand: 01.02.2024", "x y.x86"})
    EXPECT_NE(Text.find(Want), std::string::npos) << Want;
}

// The unit price shows a third decimal only when it has one, right-aligned at 455 like the
// rest of its column.
TEST(WideNumbers, UnitPriceWithThirdDecimal) {
  REQUIRE_TOOLS("pdftotext");
  struct TCase {
    double EP;
    const char* Want;
    const char* Total;
  } Cases[] = {{10.123, "10,123", "30,37"}, {10.12, "10,12", "30,36"},
               {10.1, "10,10", "30,30"},    {5400, "5.400,00", "16.200,00"}};
  TGaebDoc Doc;
  for (const TCase& C : Cases) SetQty(Add(Doc, gkPosition, u"1", u"Position"), 3, u"m", C.EP);
  TReport R(Doc, u"x.x86", false);
  TTempDir T;
  ExpectNoOverlap(R, T);
  const TDrawn D(TA::Pdf(R));
  const std::string Text = PdfToText(T / "report.pdf", "-enc UTF-8 -layout");
  for (const TCase& C : Cases) {
    EXPECT_NEAR(RightOf(D.Text(C.Want)), 455, 0.01f) << C.Want;
    EXPECT_NE(Text.find(std::string(C.Want) + "   "), std::string::npos) << C.Want;
    EXPECT_NE(Text.find(C.Total), std::string::npos) << C.Total;
  }
}

// Ten thousand positions of 0,01 beside one large one: the net total holds every cent.
TEST(WideNumbers, TotalsAddUpInWholeCents) {
  struct TCase {
    double Large;
    const char* Net;
  } Cases[] = {{1e13, "10.000.000.000.100,00"}, {1e11, "100.000.000.100,00"}};
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TGaebItem& A = Add(Doc, gkBereich, u"1", u"Bereich");
    SetQty(Add(A, gkPosition, u"1.1", u"Groß"), 1, u"St", C.Large);
    for (int I = 0; I < 10000; ++I) SetQty(Add(A, gkPosition, u"1.2", u"Klein"), 1, u"St", 0.01);
    TReport R(Doc, u"x.x86", false);
    R.Layout();
    const TDrawn D(TA::Pdf(R));
    const std::int32_t Summary = D.PageOf("Zusammenstellung");
    ASSERT_GE(Summary, 0);
    EXPECT_GE(D.PageOf(C.Net, Summary), Summary) << C.Net;  // the summary row
    EXPECT_EQ(TextsOf(TA::Pdf(R), C.Net).size(), 3u) << C.Net;  // sum line, row, net total
  }
}

// A total that reached the edge of what the model holds is not printed as a number.
TEST(WideNumbers, TotalBeyondTheRangeIsRefused) {
  TGaebDoc Doc;
  SetQty(Add(Doc, gkPosition, u"1", u"Position"), 2, u"St", 1.7e308);
  TTempDir T;
  try {
    ExportPdf(Doc, Utf8ToUtf16((T / "x.pdf").string()), u"x.x86", false);
    ADD_FAILURE() << "exported";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(u"zu groß"), std::u16string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(T / "x.pdf"));
}
