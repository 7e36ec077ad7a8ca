// Block placement and line drawing: where EmitBlock breaks pages, what DrawLayoutLine writes
// into the page for every kind of line, and the price fields of the form.
//
// The content bottom is 789.89 and an empty page holds 711.89 (from y 78); a block is moved
// whole only when less than 0.3 x 711.89 = 213.567 is left.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// A text line of height H at size 9 whose one segment is Name; its baseline lies
// (H - 11.52) / 2 + 9 below its top.
TLL TextLine(float H, const std::string& Name) {
  TLL L;
  L.Kind = lkText;
  L.H = H;
  L.Size = 9;
  L.Segs.push_back(TSeg{Utf8ToUtf16(Name), Plain, 100});
  return L;
}
// A quantity line (19.52 high, baseline 13 below its top) whose quantity is Name.
TLL QtyLine(const std::string& Name) {
  TLL L;
  L.Kind = lkQty;
  L.H = 19.52f;
  L.Menge = Utf8ToUtf16(Name);
  return L;
}
TLL GapLine(float H) {
  TLL L;
  L.Kind = lkGap;
  L.H = H;
  return L;
}

struct TPlace {
  int Page;
  double Top;
};

// Where the text Name was drawn: its page and the top of its line (from the baseline).
TPlace FindLine(const TPdfDocument& Pdf, const TLL& L, const std::string& Name) {
  const std::string Needle = "(" + Name + ") Tj ET";
  for (int P = 0; P < Pdf.PageCount(); ++P) {
    for (const std::string& Line : SplitLines(Pdf.Page(P).Content)) {
      if (Line.size() < Needle.size() || Line.compare(Line.size() - Needle.size(), Needle.size(), Needle) != 0)
        continue;
      double X = 0, Y = 0;
      const char* Tf = std::strstr(Line.c_str(), " Tf ");
      if (Tf == nullptr || std::sscanf(Tf, " Tf %lf %lf Td", &X, &Y) != 2) continue;
      const double Baseline = 841.89 - Y;
      const double Offset = L.Kind == lkQty ? 13 : (L.H - 11.52) / 2 + 9;
      return {P, Baseline - Offset};
    }
  }
  return {-1, 0};
}

TEST(ReportBlock, EmitBlockBreaksPages) {
  struct TCase {
    const char* Name;
    float Y0;
    bool Keep;
    std::vector<TLL> Lines;       // every text or quantity line named L0, L1, ... by its index
    std::vector<TPlace> Want;     // page and top of every line that is not a gap, in order
    float WantY;
    int WantPages;
  };
  auto Texts = [](int N, float H, int From = 0) {
    std::vector<TLL> R;
    for (int I = 0; I < N; ++I) R.push_back(TextLine(H, "L" + std::to_string(From + I)));
    return R;
  };
  auto Cat = [](std::vector<TLL> A, const std::vector<TLL>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  auto Column = [](int Page, double Top, double Step, int N) {
    std::vector<TPlace> R;
    for (int I = 0; I < N; ++I) R.push_back({Page, Top + Step * I});
    return R;
  };
  auto Join = [](std::vector<TPlace> A, const std::vector<TPlace>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  const TCase Cases[] = {
      // 300 pt with 180 left (< 213.567): the block starts on a new page.
      {"300 pt, 180 left", 609.89f, false, Texts(10, 30), Column(1, 78, 30, 10), 378, 2},
      // With 220 left it starts here and breaks between lines: the line at 779.89 would end at
      // 809.89.
      {"300 pt, 220 left", 569.89f, false, Texts(10, 30),
       Join(Column(0, 569.89, 30, 7), Column(1, 78, 30, 3)), 168, 2},
      // Kept together: 400 pt do not fit into 389.89, so the block moves, however much is left.
      {"kept together, 400 pt, 389.89 left", 400, true, Texts(10, 40), Column(1, 78, 40, 10), 478, 2},
      {"not kept together, same block", 400, false, Texts(10, 40),
       Join(Column(0, 400, 40, 9), Column(1, 78, 40, 1)), 118, 2},
      // Taller than an empty page: starts where it is and breaks line by line.
      {"kept together, 720 pt", 400, true, Texts(18, 40),
       Join(Column(0, 400, 40, 9), Column(1, 78, 40, 9)), 438, 2},
      // The first line needs 11.52 + 2 x 19.52 = 50.56 (its own, the second line's and the
      // quantity line's after it).
      {"text and quantity, 45 left", 744.89f, false, {TextLine(11.52f, "L0"), QtyLine("L1")},
       {{1, 78}, {1, 89.52}}, 109.04f, 2},
      {"text and quantity, 51 left", 738.89f, false, {TextLine(11.52f, "L0"), QtyLine("L1")},
       {{0, 738.89}, {0, 750.41}}, 769.93f, 1},
      // Inside a block the line before a quantity line goes along with it: L9 alone would fit
      // at 770 (781.52), with L10 it needs 801.04.
      {"line before a quantity line", 500, false,
       Cat(Texts(9, 30), {TextLine(11.52f, "L9"), QtyLine("L10")}),
       Join(Column(0, 500, 30, 9), {{1, 78}, {1, 89.52}}), 109.04f, 2},
      // A first line never stays alone: L0 fits at 570 but not together with L1 (230 pt).
      {"first line with the second", 570, false,
       {TextLine(30, "L0"), TextLine(200, "L1"), TextLine(100, "L2")},
       {{1, 78}, {1, 108}, {1, 308}}, 408, 2},
      // The gap at 770 needs 795 and starts the page, on which it then takes no room.
      {"gap that starts a page", 500, false, Cat(Cat(Texts(9, 30), {GapLine(25)}), Texts(1, 30, 10)),
       Join(Column(0, 500, 30, 9), {{1, 78}}), 108, 2},
      {"gap at the top of a page", 78, false, {GapLine(4), TextLine(11.52f, "L1")}, {{0, 78}},
       89.52f, 1},
      // L0 with L1 needs 730 > 711.89: one new page for it, where it is drawn at the top.
      {"first line taller than a page, not at the top", 300, false,
       {TextLine(700, "L0"), TextLine(30, "L1")}, {{1, 78}, {2, 78}}, 108, 3},
      {"first line taller than a page, at the top", 78, false,
       {TextLine(700, "L0"), TextLine(30, "L1")}, {{0, 78}, {1, 78}}, 108, 2},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", false);
    TA::StartPage(R);
    TA::Y(R) = C.Y0;
    TA::EmitBlock(R, C.Lines, C.Keep);
    const TPdfDocument& Pdf = TA::Pdf(R);
    std::size_t W = 0;
    for (std::size_t I = 0; I < C.Lines.size(); ++I) {
      if (C.Lines[I].Kind == lkGap) continue;
      ASSERT_LT(W, C.Want.size()) << C.Name;
      const TPlace Got = FindLine(Pdf, C.Lines[I], "L" + std::to_string(I));
      EXPECT_EQ(Got.Page, C.Want[W].Page) << C.Name << ", line " << I;
      EXPECT_NEAR(Got.Top, C.Want[W].Top, 2e-3) << C.Name << ", line " << I;
      ++W;
    }
    EXPECT_EQ(W, C.Want.size()) << C.Name;
    EXPECT_NEAR(TA::Y(R), C.WantY, 2e-3) << C.Name;
    EXPECT_EQ(Pdf.PageCount(), C.WantPages) << C.Name;
  }
}

TLL Line(TLineKind Kind, float H) {
  TLL L;
  L.Kind = Kind;
  L.H = H;
  return L;
}

// The VAT line of the form: the rate field behind the caption, the amount calculated by Calc.
TLL VatLine(const std::u16string& Calc) {
  TLL L = Line(lkSum, 22);
  L.Lbl = u"zzgl. Umsatzsteuer";
  L.Blank = true;
  L.FieldRate = u"USt_Satz";
  L.FieldGP = u"USt";
  L.CalcGP = Calc;
  return L;
}

TEST(ReportBlock, DrawLayoutLineWritesEachKind) {
  struct TCase {
    const char* Name;
    TLL L;
    std::vector<std::string> Want;  // content lines, every line drawn with its top at y 100
  };
  std::vector<TCase> Cases;

  // Text at size 9, 11.52 high: baseline 109. "unter" = 2279 -> 20.511 at 9; the underline
  // lies 0.13 x 9 below the baseline, 0.05 x 9 wide.
  TLL Text = Line(lkText, 11.52f);
  Text.Size = 9;
  Text.OZ = u"1.2";
  Text.Lbl = u"Projekt";
  Text.Segs = {{u"Text", Plain, 100}, {u"fett", Bold, 130}, {u"unter", Underlined, 160},
               {u"kursiv fett", TRunStyle{rsBold, rsItalic}, 200}, {u"kursiv", Italic, 260}};
  Cases.push_back({"text with caption, number and every style", Text,
                   TExpect{} << Txt(F1, 8, 45, 109, "Projekt", 0.4) << Txt(F2, 9, 45, 109, "1.2")
                             << Txt(F1, 9, 100, 109, "Text") << Txt(F2, 9, 130, 109, "fett")
                             << Txt(F1, 9, 160, 109, "unter") << Rule(160, 110.17, 180.511, 110.17, 0.45, 0)
                             << Txt(F4, 9, 200, 109, "kursiv fett") << Txt(F3, 9, 260, 109, "kursiv")});
  // The text height 1.28 x 10 = 12.8 is centred in a 20 pt line: baseline 100 + 3.6 + 10.
  TLL Tall = Line(lkText, 20);
  Tall.Size = 10;
  Tall.Segs = {{u"Mitte", Plain, 100}};
  Cases.push_back({"text centred in a taller line", Tall, TExpect{} << Txt(F1, 10, 100, 113.6, "Mitte")});
  TLL Empty = Line(lkText, 11.52f);
  Empty.Size = 9;
  Cases.push_back({"text line without anything", Empty, {}});

  // Heading at 10.5: 18.44 high, band from x 41, 513 wide; baseline 100 + 2.5 + 10.5.
  TLL Head = Line(lkHead, 18.44f);
  Head.Size = 10.5f;
  Head.OZ = u"1";
  Head.Segs = {{u"Rohbau", Bold, 100}};
  Cases.push_back({"heading", Head,
                   TExpect{} << Band(41, 100, 513, 18.44, 0.9) << Txt(F2, 10.5, 45, 113, "1")
                             << Txt(F2, 10.5, 100, 113, "Rohbau")});

  TLL Image = Line(lkImage, 343.5f);
  Image.OZ = u"2.1";
  Image.Img = 0;
  Image.ImgX = 100;
  Image.ImgW = 450;
  Image.ImgH = 337.5f;
  Cases.push_back({"picture", Image,
                   TExpect{} << Txt(F2, 9, 45, 109, "2.1") << Pic(0, 100, 103, 450, 337.5)});

  // Quantity line, baseline 113. "1,000", "12,50": 2502 -> 22.518 at 9; "nur EP" at italic 8:
  // 3057 -> 24.456.
  TLL Priced = Line(lkQty, 19.52f);
  Priced.OZ = u"1.1";
  Priced.Lbl = u"Bedarfsposition";
  Priced.Menge = u"1,000";
  Priced.ME = u"m\u00B2";
  Priced.EP = u"12,50";
  Priced.GP = u"12,50";
  Cases.push_back({"quantity line with prices", Priced,
                   TExpect{} << Txt(F2, 9, 45, 113, "1.1") << Txt(F3, 8, 100, 113, "Bedarfsposition", 0.3)
                             << TxtRight(F1, 9, 352, 113, "1,000", 2502) << Txt(F1, 9, 358, 113, "m\\262")
                             << TxtRight(F1, 9, 455, 113, "12,50", 2502)
                             << TxtRight(F1, 9, 550, 113, "12,50", 2502)});
  TLL Blank = Line(lkQty, 19.52f);
  Blank.Menge = u"2,500";
  Blank.ME = u"St";
  Blank.Blank = true;
  Cases.push_back({"quantity line to fill in", Blank,
                   TExpect{} << TxtRight(F1, 9, 352, 113, "2,500", 2502) << Txt(F1, 9, 358, 113, "St")
                             << Rule(385, 114.5, 455, 114.5, 0.5, 0.45)
                             << Rule(470, 114.5, 550, 114.5, 0.5, 0.45)});
  TLL OnlyEP = Blank;
  OnlyEP.NoGP = true;
  OnlyEP.GP = u"99,00";
  Cases.push_back({"quantity line counting in no total", OnlyEP,
                   TExpect{} << TxtRight(F1, 9, 352, 113, "2,500", 2502) << Txt(F1, 9, 358, 113, "St")
                             << Rule(385, 114.5, 455, 114.5, 0.5, 0.45)
                             << TxtRight(F3, 8, 550, 113, "nur EP", 3057, 0.3)});
  // "c" in italic 8 is 4 pt, the ellipsis 8: 43 c and "…" make 180 <= 182.
  TLL LongRemark = Line(lkQty, 19.52f);
  LongRemark.Lbl = std::u16string(50, u'c');
  Cases.push_back({"long remark shortened to 182", LongRemark,
                   TExpect{} << Txt(F3, 8, 100, 113, std::string(43, 'c') + "\\205", 0.3)});

  // Sum line at 9, baseline 114; "1.234,50" in bold is 3892 -> 35.028 at 9, 38.92 at 10.
  TLL Sum = Line(lkSum, 22);
  Sum.Lbl = u"Summe 1 Rohbau";
  Sum.GP = u"1.234,50";
  Cases.push_back({"sum with amount", Sum,
                   TExpect{} << Txt(F2, 9, 100, 114, "Summe 1 Rohbau") << Rule(465, 101, 550, 101, 0.5, 0)
                             << TxtRight(F2, 9, 550, 114, "1.234,50", 3892)});
  TLL SumBlank = Line(lkSum, 22);
  SumBlank.Lbl = u"Summe 2";
  SumBlank.Blank = true;
  Cases.push_back({"sum to fill in", SumBlank,
                   TExpect{} << Txt(F2, 9, 100, 114, "Summe 2") << Rule(460, 116, 550, 116, 0.5, 0.3)});
  TLL SumBare = SumBlank;
  SumBare.Blank = false;
  Cases.push_back({"sum without amount or blank", SumBare, TExpect{} << Txt(F2, 9, 100, 114, "Summe 2")});
  // Total at 10, baseline 115, with its double underline.
  TLL Total = Line(lkTotal, 26);
  Total.Lbl = u"Gesamtsumme netto";
  Total.GP = u"1.234,50";
  Cases.push_back({"total with amount", Total,
                   TExpect{} << Txt(F2, 10, 100, 115, "Gesamtsumme netto") << Rule(465, 101, 550, 101, 0.9, 0)
                             << TxtRight(F2, 10, 550, 115, "1.234,50", 3892)
                             << Rule(465, 119, 550, 119, 0.5, 0) << Rule(465, 120.5, 550, 120.5, 0.5, 0)});
  TLL TotalBlank = Line(lkTotal, 26);
  TotalBlank.Lbl = u"Gesamtsumme brutto";
  TotalBlank.Blank = true;
  Cases.push_back({"total to fill in", TotalBlank,
                   TExpect{} << Txt(F2, 10, 100, 115, "Gesamtsumme brutto")
                             << Rule(460, 117, 550, 117, 0.8, 0.3) << Rule(460, 119, 550, 119, 0.8, 0.3)});
  // The rate field sits behind the caption: "zzgl. Umsatzsteuer" in bold is 9002 -> 81.018 at
  // 9, so "%" stands at 100 + 81.018 + 39.
  Cases.push_back({"VAT line of the form", VatLine(u"calc"),
                   TExpect{} << Txt(F2, 9, 100, 114, "zzgl. Umsatzsteuer") << Txt(F2, 9, 220.018, 114, "%")
                             << Rule(460, 116, 550, 116, 0.5, 0.3)});

  // Summary rows, baseline 112; "10,00" in bold is 2502 -> 22.518 at 9.
  TLL Row = Line(lkRow, 17.52f);
  Row.OZ = u"1";
  Row.Lbl = u"Rohbau";
  Row.GP = u"10,00";
  Row.Bold = true;
  Cases.push_back({"bold row with amount", Row,
                   TExpect{} << Txt(F2, 9, 45, 112, "1") << Txt(F2, 9, 100, 112, "Rohbau")
                             << TxtRight(F2, 9, 550, 112, "10,00", 2502)
                             << Rule(45, 117.52, 550, 117.52, 0.2, 0.75)});
  TLL RowBlank = Line(lkRow, 17.52f);
  RowBlank.OZ = u"1.1";
  RowBlank.Lbl = u"Erdarbeiten";
  RowBlank.Indent = 12;
  RowBlank.Blank = true;
  Cases.push_back({"indented row to fill in", RowBlank,
                   TExpect{} << Txt(F1, 9, 57, 112, "1.1") << Txt(F1, 9, 112, 112, "Erdarbeiten")
                             << Rule(460, 114, 550, 114, 0.5, 0.45)});
  TLL RowBare = Line(lkRow, 17.52f);
  RowBare.Lbl = u"Ohne";
  Cases.push_back({"row without amount keeps its separator", RowBare,
                   TExpect{} << Txt(F1, 9, 100, 112, "Ohne") << Rule(45, 117.52, 550, 117.52, 0.2, 0.75)});
  // Indent 24 leaves 355 - 24 = 331: "c" is 4.5 at 9, the ellipsis 9, so 71 c and "…".
  TLL RowLong = Line(lkRow, 17.52f);
  RowLong.Lbl = std::u16string(100, u'c');
  RowLong.Indent = 24;
  RowLong.Blank = true;
  Cases.push_back({"long row label shortened", RowLong,
                   TExpect{} << Txt(F1, 9, 124, 112, std::string(71, 'c') + "\\205")
                             << Rule(460, 114, 550, 114, 0.5, 0.45)});
  Cases.push_back({"gap", Line(lkGap, 10), {}});

  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", false);
    TA::StartPage(R);
    const std::size_t Header = SplitLines(TA::Pdf(R).Page(0).Content).size();
    TA::Y(R) = 100;
    TA::DrawLayoutLine(R, C.L);
    SCOPED_TRACE(C.Name);
    ExpectLines(PageLines(TA::Pdf(R), 0, Header), C.Want);
    EXPECT_EQ(TA::Y(R), 100) << C.Name;
  }
}

TEST(ReportBlock, PriceFieldsOfTheForm) {
  const std::u16string PriceFormat = u"AFNumber_Format(2, 2, 0, 0, \"\", false);";
  const std::u16string PriceKeys = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";
  // A unit price shows two or three decimals and is rounded to three as it is typed.
  const std::u16string UnitFormat(UnitPriceFormat), UnitKeys(UnitPriceKeystroke);
  struct TWant {
    const char16_t* Name;
    double X, Top, W, H;
    std::u16string Calc;  // as the field carries it
    bool ReadOnly, Background;
    const char16_t* Value;
    std::u16string Format, Keystroke;
  };
  struct TCase {
    const char* Name;
    TLL L;
    std::vector<TWant> Want;
  };
  TLL Qty = Line(lkQty, 19.52f);
  Qty.Blank = true;
  Qty.FieldEP = u"EP_1";
  Qty.FieldGP = u"GP_1";
  Qty.CalcGP = u"gp1";
  TLL QtyTyped = Qty;  // a position without a quantity: the bidder types its total
  QtyTyped.CalcGP.clear();
  TLL Total = Line(lkTotal, 26);
  Total.Blank = true;
  Total.FieldGP = u"Netto";
  Total.CalcGP = u"netto";
  TLL Row = Line(lkRow, 17.52f);
  Row.Blank = true;
  Row.FieldGP = u"Z_Summe_1";
  Row.CalcGP = u"z";
  // Lines at y 100: quantity baseline 113, sum 114, total 115, row 112; a field reaches from
  // 9.5 above its baseline, 12.5 high.
  const TCase Cases[] = {
      {"unit price before total",
       Qty,
       {{u"EP_1", 385, 103.5, 70, 12.5, u"", false, true, u"", UnitFormat, UnitKeys},
        {u"GP_1", 470, 103.5, 80, 12.5, FieldCalc(u"gp1"), true, false, u"", PriceFormat, PriceKeys}}},
      {"total typed in",
       QtyTyped,
       {{u"EP_1", 385, 103.5, 70, 12.5, u"", false, true, u"", UnitFormat, UnitKeys},
        {u"GP_1", 470, 103.5, 80, 12.5, u"", false, true, u"", PriceFormat, PriceKeys}}},
      {"rate before VAT",
       VatLine(u"ust"),
       {{u"USt_Satz", 187.018, 104.5, 30, 12.5, u"", false, true, u"19",
         u"AFNumber_Format(0, 2, 0, 0, \"\", false);", u"AFNumber_Keystroke(1, 2, 0, 0, \"\", false);"},
        {u"USt", 460, 104.5, 90, 12.5, FieldCalc(u"ust"), true, false, u"", PriceFormat, PriceKeys}}},
      {"total", Total, {{u"Netto", 460, 105.5, 90, 12.5, FieldCalc(u"netto"), true, false, u"", PriceFormat, PriceKeys}}},
      {"summary row", Row, {{u"Z_Summe_1", 460, 102.5, 90, 12.5, FieldCalc(u"z"), true, false, u"", PriceFormat, PriceKeys}}},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", true);
    TA::StartPage(R);
    TA::StartPage(R);
    TA::Y(R) = 100;
    TA::DrawLayoutLine(R, C.L);
    const TPdfDocument& Pdf = TA::Pdf(R);
    ASSERT_EQ(Pdf.FieldCount(), static_cast<int>(C.Want.size())) << C.Name;
    for (int I = 0; I < Pdf.FieldCount(); ++I) {
      const TPdfField& F = Pdf.Field(I);
      const TWant& W = C.Want[static_cast<std::size_t>(I)];
      SCOPED_TRACE(std::string(C.Name) + ", field " + Utf16ToUtf8(W.Name));
      EXPECT_EQ(F.Name, W.Name);
      EXPECT_EQ(F.Page, 1);  // the page the line is drawn on
      EXPECT_NEAR(F.X, W.X, 1e-3);
      EXPECT_NEAR(F.Y, W.Top, 1e-3);
      EXPECT_NEAR(F.W, W.W, 1e-3);
      EXPECT_NEAR(F.H, W.H, 1e-3);
      EXPECT_EQ(F.Align, 2);
      EXPECT_EQ(F.Calc, W.Calc);
      EXPECT_EQ(F.ReadOnly, W.ReadOnly);
      EXPECT_EQ(F.Background, W.Background);
      EXPECT_EQ(F.Value, W.Value);
      EXPECT_EQ(F.Format, W.Format);
      EXPECT_EQ(F.Keystroke, W.Keystroke);
      EXPECT_EQ(F.FontSize, 9);
    }
  }
}

} // namespace
