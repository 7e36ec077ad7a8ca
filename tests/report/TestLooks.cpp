// The three looks of a report on one small bill: with prices (amounts, rules above the sums,
// double underline, row separators, no fields), without prices (write-in rules, the VAT
// caption, place and signature), and the fillable form (every field with its name, place,
// flags, value and script, created in an order in which every script finds what it reads).

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "ReportTestUtil.h"
#include "pdf/PdfClock.h"

using namespace quendal;
using namespace quendal::test;

namespace {

using TA = TReportTestAccess;

// Area 1 holds a position, an excluded position, the sub-areas 1.1 (one position) and 1.2
// (empty), and a lump sum without quantity; area 2 is empty; a note and a position stand at the
// top level. Priced: 12.5 x 10.40 = 130.00; 1.5 x 2.25 = 3.375, to 3.38; the lump sum states
// 500.00; 1 x 99.99. Area 1 = 633.38, the bill 733.37.
void LooksBill(TGaebDoc& Doc, bool Priced) {
  const double No = -1;
  TGaebItem& A = Add(Doc, gkBereich, u"1", u"Erdarbeiten");
  SetQty(Add(A, gkPosition, u"1.10", u"Aushub"), 12.5, u"m3", Priced ? 10.40 : No);
  TGaebItem& X = SetQty(Add(A, gkPosition, u"1.20", u"Abfuhr"), 3, u"t", Priced ? 7.25 : No);
  X.Excluded = true;
  X.Bedarf = u"Bedarfsposition ohne GB";
  TGaebItem& A1 = Add(A, gkBereich, u"1.1", u"Graben");
  SetQty(Add(A1, gkPosition, u"1.1.10", u"Graben ziehen"), 1.5, u"m", Priced ? 2.25 : No);
  Add(A, gkBereich, u"1.2", u"Leer");
  TGaebItem& L = Add(A, gkPosition, u"1.30", u"Pauschale");
  L.ME = u"psch";
  if (Priced) {
    L.GP = 500;
    L.HasGP = true;
  }
  Add(Doc, gkBereich, u"2", u"Rohbau");
  Add(Doc, gkHinweis, u"", u"Hinweis");
  SetQty(Add(Doc, gkPosition, u"3.10", u"Zulage"), 1, u"St", Priced ? 99.99 : No);
}

// The unit of each position, which also finds its quantity line.
struct TPosLine {
  const char* Unit;
  const char* Menge;
  const char* EP;
  const char* GP;  // "nur EP" for the excluded position
};
const TPosLine PricedLines[] = {{"m\u00B3", "12,500", "10,40", "130,00"},
                                {"t", "3,000", "7,25", "nur EP"},
                                {"m", "1,500", "2,25", "3,38"},
                                {"psch", "", "", "500,00"},
                                {"St", "1,000", "99,99", "99,99"}};
const std::pair<const char*, const char*> PricedSums[] = {{"Summe 1.1 Graben", "3,38"},
                                                         {"Summe 1.2 Leer", "0,00"},
                                                         {"Summe 1 Erdarbeiten", "633,38"},
                                                         {"Summe 2 Rohbau", "0,00"}};
// The summary rows in their order: ordinal number, text, indent, bold, amount.
struct TRowLine {
  const char* OZ;
  const char* Text;
  float Indent;
  bool Bold;
  const char* GP;
};
const TRowLine Rows[] = {{"1", "Erdarbeiten", 0, true, "633,38"},
                         {"1.1", "Graben", 12, false, "3,38"},
                         {"1.2", "Leer", 12, false, "0,00"},
                         {"2", "Rohbau", 0, true, "0,00"}};

// A text on the line with baseline B that ends at X.
const TOp* RightAt(const TDrawn& D, std::int32_t Page, float B, const std::string& Text, float X) {
  for (const TOp& Op : D.Pages.at(static_cast<std::size_t>(Page)))
    if (Op.Kind == TOp::Text && Op.Str == Text && Near(Op.Y, B) && Near(RightOf(Op), X)) return &Op;
  return nullptr;
}

// The rows of the summary lie 17.52 apart from 115.44 on, indented by level, bold at the top.
void ExpectRows(const TDrawn& D, std::int32_t S, bool Priced) {
  for (std::size_t I = 0; I < std::size(Rows); ++I) {
    const TRowLine& R = Rows[I];
    SCOPED_TRACE(R.Text);
    const float B = 115.44f + 17.52f * static_cast<float>(I);
    const int Font = R.Bold ? 2 : 1;
    const TOp* OZ = D.TextOn(S, B, R.OZ);
    const TOp* Text = D.TextOn(S, B, R.Text);
    ASSERT_TRUE(OZ && Text);
    EXPECT_NEAR(OZ->X, 45 + R.Indent, 0.01);
    EXPECT_NEAR(Text->X, 100 + R.Indent, 0.01);
    EXPECT_EQ(OZ->Font, Font);
    EXPECT_EQ(Text->Font, Font);
    if (Priced) {
      const TOp* GP = RightAt(D, S, B, R.GP, 550);
      EXPECT_NE(GP, nullptr);
      if (GP) {
        EXPECT_EQ(GP->Font, Font);
      }
      EXPECT_EQ(D.Rules(S, 45, 550, B + 5.52f).size(), 1u) << "separator below the row";
      EXPECT_TRUE(D.Rules(S, 460, 550, B + 2).empty());
    } else {
      EXPECT_EQ(D.Rules(S, 460, 550, B + 2).size(), 1u) << "write-in rule";
      EXPECT_TRUE(D.Rules(S, 45, 550, B + 5.52f).empty()) << "no separator";
    }
  }
}

TEST(ReportLooks, WithPrices) {
  TTempDir T;
  TGaebDoc Doc;
  LooksBill(Doc, true);
  TReport R(Doc, u"t.x84", true);  // the form option has no effect on a priced bill
  Execute(R, T);
  const TPdfDocument& Pdf = TA::Pdf(R);
  EXPECT_FALSE(TA::FormMode(R));
  EXPECT_EQ(Pdf.FieldCount(), 0);
  EXPECT_TRUE(TA::ItemField(R).empty());
  const TDrawn D(Pdf);

  for (const TPosLine& P : PricedLines) {
    SCOPED_TRACE(P.Unit);
    const TOp& U = D.Text(P.Unit);
    const std::int32_t Pg = D.PageOf(P.Unit);
    EXPECT_NEAR(U.X, 358, 0.01);
    if (*P.Menge) {
      EXPECT_TRUE(RightAt(D, Pg, U.Y, P.Menge, 352) != nullptr);
    }
    if (*P.EP) {
      EXPECT_TRUE(RightAt(D, Pg, U.Y, P.EP, 455) != nullptr);
    }
    const TOp* GP = RightAt(D, Pg, U.Y, P.GP, 550);
    EXPECT_NE(GP, nullptr);
    if (GP) {
      EXPECT_EQ(GP->Font, std::string(P.GP) == "nur EP" ? 3 : 1);
    }
  }
  EXPECT_EQ(D.PageOf("21,75"), -1) << "an excluded position shows no total";

  for (const auto& [Label, Amount] : PricedSums) {
    SCOPED_TRACE(Label);
    const TOp& L = D.Text(Label);
    const std::int32_t Pg = D.PageOf(Label);
    EXPECT_TRUE(RightAt(D, Pg, L.Y, Amount, 550) != nullptr);
    const auto Above = D.Rules(Pg, 465, 550, L.Y - 13);
    ASSERT_EQ(Above.size(), 1u);
    EXPECT_NEAR(Above[0].W, 0.5, 0.001);
    EXPECT_EQ(Above[0].Gray, 0);
  }

  const std::int32_t S = D.PageOf("Zusammenstellung");
  ExpectRows(D, S, true);
  const TOp& Net = D.Text("Gesamtsumme netto", S);
  EXPECT_EQ(Net.Font, 2);
  EXPECT_EQ(Net.Size, 10);
  EXPECT_NEAR(Net.Y, 103.44 + 4 * 17.52 + 10 + 15, 0.01);
  const TOp* Amount = RightAt(D, S, Net.Y, "733,37", 550);
  ASSERT_NE(Amount, nullptr);
  EXPECT_EQ(Amount->Font, 2);
  for (auto [Dy, W] : {std::pair{-14.f, 0.9f}, {4.f, 0.5f}, {5.5f, 0.5f}}) {
    const auto Rule = D.Rules(S, 465, 550, Net.Y + Dy);
    ASSERT_EQ(Rule.size(), 1u) << Dy;
    EXPECT_NEAR(Rule[0].W, W, 0.001);
  }
  EXPECT_EQ(S, Pdf.PageCount() - 1);

  // Nothing to write in: no VAT, no gross total, no signature, no write-in rule.
  for (const char* Absent : {"zzgl. Umsatzsteuer  ______ %", "Gesamtsumme brutto", "Ort, Datum"})
    EXPECT_EQ(D.PageOf(Absent), -1) << Absent;
  for (const TOp& Op : D.All())
    if (Op.Kind == TOp::Rule) {
      EXPECT_TRUE(Op.Gray != 0.45f && Op.Gray != 0.3f) << Op.Y;
    }
}

// With the clock fixed, the file with the form option is the file without it.
TEST(ReportLooks, FormOptionHasNoEffectOnAPricedBill) {
  TTempDir T;
  TGaebDoc Doc;
  LooksBill(Doc, true);
  SetPdfClock(1767225600);
  TReport WithOption(Doc, u"t.x84", true), Without(Doc, u"t.x84", false);
  const auto A = Execute(WithOption, T, "a.pdf"), B = Execute(Without, T, "b.pdf");
  SetPdfClock(0);
  EXPECT_EQ(ReadAll(A), ReadAll(B));
}

// Write-in rules wherever an amount is missing, in both looks without prices.
void ExpectWriteInLook(const TDrawn& D, bool FormMode) {
  for (const TPosLine& P : PricedLines) {
    SCOPED_TRACE(P.Unit);
    const TOp& U = D.Text(P.Unit);
    const std::int32_t Pg = D.PageOf(P.Unit);
    if (*P.Menge) {
      EXPECT_TRUE(RightAt(D, Pg, U.Y, P.Menge, 352) != nullptr);
    }
    const auto EP = D.Rules(Pg, 385, 455, U.Y + 1.5f);
    ASSERT_EQ(EP.size(), 1u);
    EXPECT_NEAR(EP[0].W, 0.5, 0.001);
    EXPECT_NEAR(EP[0].Gray, 0.45, 0.001);
    const bool Excluded = std::string(P.GP) == "nur EP";
    EXPECT_EQ(D.Rules(Pg, 470, 550, U.Y + 1.5f).size(), Excluded ? 0u : 1u);
    EXPECT_EQ(D.TextOn(Pg, U.Y, "nur EP") != nullptr, Excluded);
  }
  for (const auto& [Label, Amount] : PricedSums) {
    SCOPED_TRACE(Label);
    const TOp& L = D.Text(Label);
    const std::int32_t Pg = D.PageOf(Label);
    EXPECT_EQ(D.TextOn(Pg, L.Y, Amount), nullptr);
    const auto Blank = D.Rules(Pg, 460, 550, L.Y + 2);
    ASSERT_EQ(Blank.size(), 1u);
    EXPECT_NEAR(Blank[0].W, 0.5, 0.001);
    EXPECT_NEAR(Blank[0].Gray, 0.3, 0.001);
    EXPECT_TRUE(D.Rules(Pg, 465, 550, L.Y - 13).empty());
  }

  const std::int32_t S = D.PageOf("Zusammenstellung");
  ExpectRows(D, S, false);
  // Net total, VAT and gross total follow each other: 26, 22 and 26 points high.
  const TOp& Net = D.Text("Gesamtsumme netto", S);
  EXPECT_NEAR(Net.Y, 103.44 + 4 * 17.52 + 10 + 15, 0.01);
  const float VatB = Net.Y - 15 + 26 + 14, GrossB = Net.Y - 15 + 26 + 22 + 15;
  for (float B : {Net.Y, GrossB}) {
    for (float Dy : {2.f, 4.f}) {
      const auto Rule = D.Rules(S, 460, 550, B + Dy);
      ASSERT_EQ(Rule.size(), 1u);
      EXPECT_NEAR(Rule[0].W, 0.8, 0.001);
      EXPECT_NEAR(Rule[0].Gray, 0.3, 0.001);
    }
  }
  const TOp* Vat =
      D.TextOn(S, VatB, FormMode ? "zzgl. Umsatzsteuer" : "zzgl. Umsatzsteuer  ______ %");
  ASSERT_NE(Vat, nullptr);
  EXPECT_NEAR(Vat->X, 100, 0.01);
  EXPECT_EQ(Vat->Font, 2);
  EXPECT_EQ(D.Rules(S, 460, 550, VatB + 2).size(), 1u);
  EXPECT_NE(D.TextOn(S, GrossB, "Gesamtsumme brutto"), nullptr);

  // Place and signature 60 points below the gross total line.
  const float RuleY = GrossB - 15 + 26 + 60;
  const TOp* Place = D.TextOn(S, RuleY + 10, "Ort, Datum");
  const TOp* Sign = D.TextOn(S, RuleY + 10, "Unterschrift / Firmenstempel des Bieters");
  ASSERT_TRUE(Place && Sign);
  EXPECT_NEAR(Place->X, 45, 0.01);
  EXPECT_NEAR(Sign->X, 320, 0.01);
  EXPECT_EQ(Place->Size, 7.5f);
  EXPECT_NEAR(Place->Gray, 0.4, 0.001);
  EXPECT_EQ(D.Rules(S, 45, 245, RuleY).size(), 1u);
  EXPECT_EQ(D.Rules(S, 320, 550, RuleY).size(), 1u);
  for (const TOp& Op : D.All())
    if (Op.Kind == TOp::Rule) {
      EXPECT_NE(Op.W, 0.2f) << "no row separator";
    }
}

TEST(ReportLooks, WithoutPrices) {
  TTempDir T;
  TGaebDoc Doc;
  LooksBill(Doc, false);
  TReport R(Doc, u"t.x83", false);
  Execute(R, T);
  EXPECT_EQ(TA::Pdf(R).FieldCount(), 0);
  EXPECT_TRUE(TA::ItemField(R).empty());
  ExpectWriteInLook(TDrawn(TA::Pdf(R)), false);
}

// The quoted names in a script: the fields it reads.
std::vector<std::string> NamesRead(const std::u16string& Script) {
  const std::size_t Own = Script.find(ScriptPrefix);
  const std::string S = Own == std::u16string::npos
                            ? std::string()
                            : Utf16ToUtf8(Script.substr(Own + ScriptPrefix.size()));
  std::vector<std::string> R;
  const std::regex Quoted("\"([A-Za-z_0-9]+)\"");
  for (auto It = std::sregex_iterator(S.begin(), S.end(), Quoted); It != std::sregex_iterator();
       ++It)
    R.push_back((*It)[1]);
  return R;
}

TEST(ReportLooks, FillableForm) {
  TTempDir T;
  TGaebDoc Doc;
  LooksBill(Doc, false);
  TReport R(Doc, u"t.x83", true);
  const auto File = Execute(R, T);
  const TPdfDocument& Pdf = TA::Pdf(R);
  const TDrawn D(Pdf);
  ExpectWriteInLook(D, true);
  const std::int32_t S = D.PageOf("Zusammenstellung");

  // Every script reckons in exact cents with the helpers after the common prefix.
  const std::u16string Prefix(ScriptPrefix);
  const std::u16string Cents = Prefix + std::u16string(ScriptCents);
  const std::u16string Product = Cents + std::u16string(ScriptProduct);
  auto Pos = [&](const char16_t* EP, const char16_t* Qty) {
    return Product + u"var e=n(\"" + EP + u"\");event.value=(e===null)?\"\":m(g(e)," + Qty +
           u",0)/100;";
  };
  auto Sum = [](std::vector<std::u16string> Names) { return TA::SumScript(Names); };
  const std::u16string Vat =
      Product + u"var b=n(\"Netto\"),p=n(\"USt_Satz\");event.value=(b===null||p===null)?\"\":"
                u"m(g(b),g(p),2)/100;";
  const std::u16string Gross =
      Cents + u"var b=n(\"Netto\"),u=n(\"USt\");event.value=(b===null)?\"\":"
              u"(c(g(b))+(u===null?0:c(g(u))))/100;";
  enum TLook { Price, Input, Calc, Rate, Text };
  struct TWant {
    const char16_t* Name;
    const char* Anchor;  // a text on the field's line
    bool InSummary;
    float X, W;
    TLook Look;
    std::u16string Calc;
  };
  // Creation order: item by item as the lines land, sub-areas before their area (1.1 and 1.2
  // take Summe_1 and Summe_2, area 1 Summe_3); the excluded position uses up number 2.
  const TWant Want[] = {
      {u"EP_1", "m\u00B3", false, 385, 70, Price, {}},
      {u"GP_1", "m\u00B3", false, 470, 80, Calc, Pos(u"EP_1", u"[0,[1,2,5],1]")},
      {u"EP_2", "t", false, 385, 70, Price, {}},
      {u"EP_3", "m", false, 385, 70, Price, {}},
      {u"GP_3", "m", false, 470, 80, Calc, Pos(u"EP_3", u"[0,[1,5],1]")},
      {u"Summe_1", "Summe 1.1 Graben", false, 460, 90, Calc, Sum({u"GP_3"})},
      {u"Summe_2", "Summe 1.2 Leer", false, 460, 90, Calc, Sum({})},
      {u"EP_4", "psch", false, 385, 70, Price, {}},
      {u"GP_4", "psch", false, 470, 80, Input, {}},  // no quantity: the bidder types the total
      {u"Summe_3", "Summe 1 Erdarbeiten", false, 460, 90, Calc,
       Sum({u"GP_1", u"Summe_1", u"Summe_2", u"GP_4"})},
      {u"Summe_4", "Summe 2 Rohbau", false, 460, 90, Calc, Sum({})},
      {u"EP_5", "St", false, 385, 70, Price, {}},
      {u"GP_5", "St", false, 470, 80, Calc, Pos(u"EP_5", u"[0,[1],0]")},
      {u"Z_Summe_3", "Erdarbeiten", true, 460, 90, Calc, Sum({u"Summe_3"})},
      {u"Z_Summe_1", "Graben", true, 460, 90, Calc, Sum({u"Summe_1"})},
      {u"Z_Summe_2", "Leer", true, 460, 90, Calc, Sum({u"Summe_2"})},
      {u"Z_Summe_4", "Rohbau", true, 460, 90, Calc, Sum({u"Summe_4"})},
      {u"Netto", "Gesamtsumme netto", true, 460, 90, Calc, Sum({u"Summe_3", u"Summe_4", u"GP_5"})},
      {u"USt_Satz", "zzgl. Umsatzsteuer", true,
       100 + TPdfDocument::TextWidth(u"zzgl. Umsatzsteuer", pfBold, 9) + 6, 30, Rate, {}},
      {u"USt", "zzgl. Umsatzsteuer", true, 460, 90, Calc, Vat},
      {u"Brutto", "Gesamtsumme brutto", true, 460, 90, Calc, Gross},
      {u"Ort_Datum", "Ort, Datum", true, 45, 200, Text, {}},
  };
  ASSERT_EQ(Pdf.FieldCount(), static_cast<std::int32_t>(std::size(Want)));
  for (std::int32_t I = 0; I < Pdf.FieldCount(); ++I) {
    const TWant& W = Want[I];
    const TPdfField& F = Pdf.Field(I);
    SCOPED_TRACE(Utf16ToUtf8(W.Name));
    EXPECT_EQ(F.Name, W.Name);
    const std::int32_t Pg = W.InSummary ? D.PageOf(W.Anchor, S) : D.PageOf(W.Anchor);
    ASSERT_GE(Pg, 0);
    EXPECT_EQ(F.Page, Pg);
    const TOp& A = *FindText(D.Pages[static_cast<std::size_t>(Pg)], W.Anchor);
    EXPECT_NEAR(F.X, W.X, 0.01);
    EXPECT_NEAR(F.W, W.W, 0.01);
    EXPECT_EQ(F.Calc, W.Calc.empty() ? W.Calc : FieldCalc(W.Calc));
    if (W.Look == Text) {
      // Just above the place rule, which lies 10 above the caption's baseline.
      EXPECT_NEAR(F.Y, A.Y - 10 - 15, 0.01);
      EXPECT_NEAR(F.H, 14, 0.01);
      EXPECT_TRUE(F.Background);
      EXPECT_FALSE(F.ReadOnly);
      EXPECT_EQ(F.Align, 0);
      EXPECT_EQ(F.FontSize, 10);
      EXPECT_TRUE(F.Value.empty() && F.Format.empty() && F.Keystroke.empty());
      continue;
    }
    // From 9.5 above the line's baseline to 3 below it.
    EXPECT_NEAR(F.Y, A.Y - 9.5, 0.01);
    EXPECT_NEAR(F.H, 12.5, 0.01);
    EXPECT_EQ(F.Align, 2);
    EXPECT_EQ(F.FontSize, 9);
    EXPECT_EQ(F.ReadOnly, W.Look == Calc);
    EXPECT_EQ(F.Background, W.Look != Calc);
    if (W.Look == Rate) {
      EXPECT_EQ(F.Value, u"19");
      EXPECT_EQ(F.Format, u"AFNumber_Format(0, 2, 0, 0, \"\", false);");
      EXPECT_EQ(F.Keystroke, u"AFNumber_Keystroke(1, 2, 0, 0, \"\", false);");
      const TOp* Percent = D.TextOn(Pg, A.Y, "%");
      ASSERT_NE(Percent, nullptr);
      EXPECT_NEAR(Percent->X, W.X + 33, 0.01);
    } else if (W.Look == Price) {
      // Shown with two or three decimals, rounded to three as typed.
      EXPECT_TRUE(F.Value.empty());
      EXPECT_EQ(F.Format, UnitPriceFormat);
      EXPECT_EQ(F.Keystroke, UnitPriceKeystroke);
    } else {
      EXPECT_TRUE(F.Value.empty());
      EXPECT_EQ(F.Format, u"AFNumber_Format(2, 2, 0, 0, \"\", false);");
      EXPECT_EQ(F.Keystroke, u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);");
    }
  }

  // Every script reads only fields made before its own, so the viewer, which calculates in
  // creation order, finds them up to date.
  std::set<std::string> Made;
  for (std::int32_t I = 0; I < Pdf.FieldCount(); ++I) {
    const TPdfField& F = Pdf.Field(I);
    for (const std::string& N : NamesRead(F.Calc))
      EXPECT_TRUE(Made.count(N)) << Utf16ToUtf8(F.Name) << " reads " << N << " before it exists";
    Made.insert(Utf16ToUtf8(F.Name));
  }
  // The file lists the calculated fields in that order.
  const std::string Pdf1 = ReadAll(File);
  const std::size_t CO = Pdf1.find("/CO [");
  ASSERT_NE(CO, std::string::npos);
  std::vector<std::string> Order;
  std::istringstream Refs(Pdf1.substr(CO + 5, Pdf1.find(']', CO) - CO - 5));
  for (std::string Obj, Gen, Ref; Refs >> Obj >> Gen >> Ref;) {
    const std::size_t At = Pdf1.find("\n" + Obj + " 0 obj");
    ASSERT_NE(At, std::string::npos);
    const std::size_t Name = Pdf1.find("/T (", At);
    Order.push_back(Pdf1.substr(Name + 4, Pdf1.find(')', Name) - Name - 4));
  }
  std::vector<std::string> Calculated;
  for (std::int32_t I = 0; I < Pdf.FieldCount(); ++I)
    if (!Pdf.Field(I).Calc.empty()) Calculated.push_back(Utf16ToUtf8(Pdf.Field(I).Name));
  EXPECT_EQ(Order, Calculated);

  EXPECT_EQ(TA::PosNo(R), 5);
  EXPECT_EQ(TA::SumNo(R), 4);
  EXPECT_EQ(TA::ItemField(R).size(), 8u) << "four positions with a total, four areas";
}

} // namespace
