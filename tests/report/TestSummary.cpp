// The summary's place on its pages: the block of rows and totals moves whole to the next page
// when it does not fit below the heading but fits on a page, flows over pages when it is taller
// than a page, and the place-and-signature block follows on a new page when less than 90 pt are
// left under the totals.

#include <gtest/gtest.h>

#include "ReportTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

using TA = TReportTestAccess;

// Rows top-level areas "Bereich 1" ...; the first holds the bill's one position.
void AreasBill(TGaebDoc& Doc, int Rows, bool Priced) {
  for (int I = 1; I <= Rows; ++I) {
    const std::u16string No = Utf8ToUtf16(std::to_string(I));
    TGaebItem& A = Add(Doc, gkBereich, No, u"Bereich " + No);
    if (I == 1) SetQty(Add(A, gkPosition, u"1.1", u"Position"), 2, u"m", Priced ? 3.5 : -1);
  }
}

// The summary page starts at y 78 with its heading (18.44 high, 7 below it), so the block
// starts at 103.44 with 686.45 points left. With prices the block is 17.52 per row plus 36
// (gap and net total); without prices 84 more for VAT and gross total. Pages count from the
// page of the heading; rule is the y of the signature rules.
TEST(ReportSummary, PlaceOnThePages) {
  struct TCase {
    bool Priced;
    int Rows;
    int RowPage;
    float FirstRowB;
    int LastRowPage;
    int NetPage;
    float NetB;
    int SignPage;  // -1: no signature block
    float SignRule;
    int Pages;
  };
  const TCase Cases[] = {
      // 684.24 fits below the heading.
      {true, 37, 0, 115.44f, 0, 0, 776.68f, -1, 0, 1},
      // 701.76 fits on an empty page but not below the heading: the heading stays alone.
      {true, 38, 1, 90, 1, 1, 768.76f, -1, 0, 2},
      // 719.28 is taller than a page: it starts below the heading and flows over. The last row
      // still ends at 786.72; the gap at the top of the next page takes no room.
      {true, 39, 0, 115.44f, 0, 1, 93, -1, 0, 2},
      // 679.68 + 84 fits; the block ends at 783.12, too low for the signature.
      {false, 34, 0, 115.44f, 0, 0, 724.12f, 1, 138, 2},
      // 697.2 moves whole; ends at 775.2, signature on a third page.
      {false, 35, 1, 90, 1, 1, 716.2f, 2, 138, 3},
      // Ends at 695.52: 90 points are left, the signature stays 60 below.
      {false, 29, 0, 115.44f, 0, 0, 636.52f, 0, 755.52f, 1},
      // Ends at 713.04: less than 90 left.
      {false, 30, 0, 115.44f, 0, 0, 654.04f, 1, 138, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE((C.Priced ? "priced, " : "unpriced, ") + std::to_string(C.Rows) + " rows");
    TTempDir T;
    TGaebDoc Doc;
    AreasBill(Doc, C.Rows, C.Priced);
    TReport R(Doc, u"t.x83", false);
    Execute(R, T);
    const TDrawn D(TA::Pdf(R));
    const std::int32_t S = D.PageOf("Zusammenstellung");
    ASSERT_GE(S, 0);
    EXPECT_EQ(TA::Pdf(R).PageCount() - S, C.Pages);
    if (C.RowPage > 0) {
      ASSERT_EQ(D.Pages[static_cast<std::size_t>(S)].size(), 2u) << "the heading alone";
    }
    EXPECT_NE(D.TextOn(S + C.RowPage, C.FirstRowB, "Bereich 1"), nullptr);
    EXPECT_NE(D.TextOn(S + C.NetPage, C.NetB, "Gesamtsumme netto"), nullptr);
    const std::string Last = "Bereich " + std::to_string(C.Rows);
    EXPECT_EQ(D.PageOf(Last, S), S + C.LastRowPage) << "the last row";
    if (C.SignPage < 0) {
      EXPECT_EQ(D.PageOf("Ort, Datum"), -1);
    } else {
      EXPECT_NE(D.TextOn(S + C.SignPage, C.SignRule + 10, "Ort, Datum"), nullptr);
      EXPECT_EQ(D.Rules(S + C.SignPage, 45, 245, C.SignRule).size(), 1u);
    }
  }
}

// Without an area at the top level there are no rows: the gap opens the block, and the net
// total adds the positions of the top level (2 x 3.50 + 1 x 0.125, to 0.13).
TEST(ReportSummary, NoAreaAtTheTopLevel) {
  TTempDir T;
  TGaebDoc Doc;
  SetQty(Add(Doc, gkPosition, u"1", u"Eins"), 2, u"m", 3.5);
  Add(Doc, gkHinweis, u"", u"Hinweis");
  SetQty(Add(Doc, gkPosition, u"2", u"Zwei"), 1, u"St", 0.125);
  TReport R(Doc, u"t.x84", false);
  Execute(R, T);
  const TDrawn D(TA::Pdf(R));
  const std::int32_t S = D.PageOf("Zusammenstellung");
  EXPECT_NE(D.TextOn(S, 103.44f + 10 + 15, "Gesamtsumme netto"), nullptr);
  EXPECT_NE(D.TextOn(S, 103.44f + 10 + 15, "7,13"), nullptr);
  for (const TOp& Op : D.Pages[static_cast<std::size_t>(S)]) {
    if (Op.Kind == TOp::Rule) {
      EXPECT_NE(Op.W, 0.2f) << "no row";
    }
  }
}

} // namespace
