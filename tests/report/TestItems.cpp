// The body of the bill: how areas, positions and notes land on the page (ordinal number, short
// text, long text, quantity line, sum line), which long-text paragraph is left out, the labels,
// and the scripts of the form.

#include <gtest/gtest.h>

#include <cstdio>

#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

#include "ReportTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

using TA = TReportTestAccess;

std::string Fmt(float V) {
  char B[32];
  std::snprintf(B, sizeof B, "%.2f", static_cast<double>(V));
  std::string S = B;
  while (S.back() == '0') S.pop_back();
  if (S.back() == '.') S.pop_back();
  return S;
}

// One line per drawing operation: texts with font, size, start and baseline; rules with their
// ends, width and gray; bands with their box.
std::vector<std::string> Transcript(const std::vector<TOp>& Ops) {
  std::vector<std::string> R;
  for (const TOp& Op : Ops) {
    switch (Op.Kind) {
      case TOp::Text:
        R.push_back("F" + std::to_string(Op.Font) + " " + Fmt(Op.Size) + " @" + Fmt(Op.X) + "," +
                    Fmt(Op.Y) + (Op.Gray > 0 ? " g" + Fmt(Op.Gray) : "") + " " + Op.Str);
        break;
      case TOp::Rule:
        R.push_back("rule " + Fmt(Op.X) + "-" + Fmt(Op.X2) + " @" + Fmt(Op.Y) + " w" + Fmt(Op.W) +
                    " g" + Fmt(Op.Gray));
        break;
      case TOp::Rect:
        R.push_back("band " + Fmt(Op.X) + "," + Fmt(Op.Y) + " " + Fmt(Op.W) + "x" + Fmt(Op.H) +
                    " g" + Fmt(Op.Gray));
        break;
      case TOp::Image: R.push_back("image"); break;
    }
  }
  return R;
}

// Emits the items of Doc on a fresh first page from y 100 and returns what was drawn there.
std::vector<TOp> EmitAt100(const TGaebDoc& Doc, float& YAfter) {
  TReport R(Doc, u"t.x83", false);
  TA::StartPage(R);
  TA::Y(R) = 100;
  TA::EmitItems(R, Doc.Items);
  YAfter = TA::Y(R);
  EXPECT_EQ(TA::Pdf(R).PageCount(), 1);
  return BodyOps(TA::Pdf(R), 0);
}

const std::string EPBlank140 = "rule 385-455 @140.54 w0.5 g0.45";
const std::string GPBlank140 = "rule 470-550 @140.54 w0.5 g0.45";
const std::string EPBlank126 = "rule 385-455 @126.02 w0.5 g0.45";
const std::string GPBlank126 = "rule 470-550 @126.02 w0.5 g0.45";

// A bill without prices, positions without quantity and unit: the quantity line shows only its
// write-in rules (1.5 below its baseline, 13 below its top), so the text lines stand out.
TEST(ReportItems, PositionAndNoteLayout) {
  struct TCase {
    const char* Name;
    TGaebItemKind Kind;
    std::u16string Kurztext;
    TRichParas Langtext;
    std::u16string Bedarf, PosLabel;
    std::vector<std::string> Drawn;
    float YAfter;
  };
  const TCase Cases[] = {
      // Short text at 100 (baseline 109), a 3 pt gap, the long text at 114.52, the quantity
      // line at 126.04, then 9 pt.
      {"short and long text", gkPosition, u"Mauerwerk", Paras({u"Zweite Zeile"}), {}, {},
       {"F2 9 @45,109 01.10", "F2 9 @100,109 Mauerwerk", "F1 9 @100,123.52 Zweite Zeile",
        EPBlank140, GPBlank140},
       154.56f},
      {"first paragraph repeats the short text", gkPosition, u"MAUERWERK",
       Paras({u" \tMauerwerk \r"}), {}, {},
       {"F2 9 @45,109 01.10", "F2 9 @100,109 MAUERWERK", EPBlank126, GPBlank126}, 140.04f},
      {"only ASCII letters fold", gkPosition, u"\u00C4RMEL", Paras({u"\u00E4rmel"}), {}, {},
       {"F2 9 @45,109 01.10", "F2 9 @100,109 \u00C4RMEL", "F1 9 @100,123.52 \u00E4rmel",
        EPBlank140, GPBlank140},
       154.56f},
      {"only the first paragraph is compared", gkPosition, u"Putz", Paras({u"putz", u"Putz"}), {},
       {},
       {"F2 9 @45,109 01.10", "F2 9 @100,109 Putz", "F1 9 @100,123.52 Putz", EPBlank140,
        GPBlank140},
       154.56f},
      {"no short text", gkPosition, u"", Paras({u"Nur Langtext"}), {}, {},
       {"F2 9 @45,109 01.10", "F1 9 @100,109 Nur Langtext", EPBlank126, GPBlank126}, 140.04f},
      // Without a short text nothing is compared: the empty paragraph keeps its line.
      {"no short text, empty paragraph", gkPosition, u"", Paras({u""}), {}, {},
       {"F2 9 @45,109 01.10", EPBlank126, GPBlank126}, 140.04f},
      {"no text at all", gkPosition, u"", {}, {}, {},
       {"F2 9 @45,113 01.10", "rule 385-455 @114.5 w0.5 g0.45",
        "rule 470-550 @114.5 w0.5 g0.45"},
       128.52f},
      {"contingency label", gkPosition, u"", {}, u"Bedarfsposition ohne GB", {},
       {"F2 9 @45,113 01.10", "F3 8 @100,113 g0.3 Bedarfsposition ohne GB",
        "rule 385-455 @114.5 w0.5 g0.45", "rule 470-550 @114.5 w0.5 g0.45"},
       128.52f},
      {"both labels", gkPosition, u"", {}, u"Bedarf", u"Grundposition (Gruppe 1)",
       {"F2 9 @45,113 01.10", "F3 8 @100,113 g0.3 Bedarf, Grundposition (Gruppe 1)",
        "rule 385-455 @114.5 w0.5 g0.45", "rule 470-550 @114.5 w0.5 g0.45"},
       128.52f},
      {"position label alone", gkPosition, u"", {}, u"", u"Wahlposition (Gruppe 2)",
       {"F2 9 @45,113 01.10", "F3 8 @100,113 g0.3 Wahlposition (Gruppe 2)",
        "rule 385-455 @114.5 w0.5 g0.45", "rule 470-550 @114.5 w0.5 g0.45"},
       128.52f},
      // A note prints both texts whole, without ordinal number or gap, then moves on 10 pt.
      {"note", gkHinweis, u"Hinweis", Paras({u"Hinweis"}), {}, {},
       {"F2 9 @100,109 Hinweis", "F1 9 @100,120.52 Hinweis"}, 133.04f},
      {"empty note", gkHinweis, u"", {}, {}, {}, {}, 110},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGaebDoc Doc;
    TGaebItem& I = Add(Doc, C.Kind, u"01.10", C.Kurztext);
    I.Langtext = C.Langtext;
    I.Bedarf = C.Bedarf;
    I.PosLabel = C.PosLabel;
    float Y = 0;
    EXPECT_EQ(Transcript(EmitAt100(Doc, Y)), C.Drawn);
    EXPECT_NEAR(Y, C.YAfter, 0.01);
  }
}

// The heading band, the contents and the sum line below them: 10.5 pt headings at the top
// level, 9.5 pt at every depth below; a sum line of 22 pt and 14 pt after it.
TEST(ReportItems, AreaLayout) {
  TGaebDoc Doc;
  TGaebItem& A = Add(Doc, gkBereich, u"01", u"Rohbau");
  TGaebItem& A1 = Add(A, gkBereich, u"01.01", u"Keller");
  Add(A1, gkBereich, u"01.01.01", u"Sohle");
  float Y = 0;
  const std::vector<std::string> Want = {
      "band 41,100 513x18.44 g0.9", "F2 10.5 @45,113 01", "F2 10.5 @100,113 Rohbau",
      "band 41,125.44 513x17.16 g0.9", "F2 9.5 @45,137.44 01.01", "F2 9.5 @100,137.44 Keller",
      "band 41,149.6 513x17.16 g0.9", "F2 9.5 @45,161.6 01.01.01", "F2 9.5 @100,161.6 Sohle",
      "F2 9 @100,187.76 Summe 01.01.01 Sohle", "rule 460-550 @189.76 w0.5 g0.3",
      "F2 9 @100,223.76 Summe 01.01 Keller", "rule 460-550 @225.76 w0.5 g0.3",
      "F2 9 @100,259.76 Summe 01 Rohbau", "rule 460-550 @261.76 w0.5 g0.3"};
  EXPECT_EQ(Transcript(EmitAt100(Doc, Y)), Want);
  EXPECT_NEAR(Y, 281.76, 0.01);
}

TEST(ReportItems, AreaSumLabels) {
  const std::u16string Long(80, u'W');
  struct TCase {
    std::u16string OZ, Kurztext;
    std::string Label;
  } Cases[] = {
      {u"01", u"Rohbau", "Summe 01 Rohbau"},
      {u"", u"Rohbau", "Summe  Rohbau"},
      {u"01", u"", "Summe 01 "},
      {u"", u"", "Summe  "},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    Add(Doc, gkBereich, C.OZ, C.Kurztext);
    float Y = 0;
    const auto Ops = EmitAt100(Doc, Y);
    const TOp* L = FindText(Ops, C.Label);
    ASSERT_NE(L, nullptr) << C.Label;
    EXPECT_EQ(L->Font, 2);
    EXPECT_NEAR(L->X, 100, 0.01);
  }
  // Too long for 355 pt in bold 9: shortened, ending in an ellipsis.
  TGaebDoc Doc;
  Add(Doc, gkBereich, u"01", Long);
  float Y = 0;
  const auto Ops = EmitAt100(Doc, Y);
  const TOp* L = nullptr;
  for (const TOp& Op : Ops)
    if (Op.Str.rfind("Summe 01 WW", 0) == 0) L = &Op;
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->Str.substr(L->Str.size() - 3), "\u2026");
  EXPECT_LE(RightOf(*L), 455.01f);
  EXPECT_GT(RightOf(*L), 455 - TPdfDocument::TextWidth(u"W", pfBold, 9));  // no room for one more
}

// A position label too long for 182 pt in italic 8 is shortened.
TEST(ReportItems, LongPositionLabelIsShortened) {
  TGaebDoc Doc;
  TGaebItem& P = Add(Doc, gkPosition, u"1", u"");
  P.Bedarf = u"Bedarfsposition mit GB";
  P.PosLabel = u"Wahlposition (Gruppe 12345678901234567890)";
  float Y = 0;
  int Labels = 0;
  for (const TOp& Op : EmitAt100(Doc, Y)) {
    if (Op.Font != 3) continue;
    ++Labels;
    EXPECT_EQ(Op.Str.rfind("Bedarfsposition mit GB, Wahlposition", 0), 0u) << Op.Str;
    EXPECT_EQ(Op.Str.substr(Op.Str.size() - 3), "\u2026");
    EXPECT_LE(RightOf(Op), 282.01f);
  }
  EXPECT_EQ(Labels, 1);
}

// The script prefix as the form's viewers get it, 260 characters.
const std::u16string Prefix =
    uR"(var d=this;function n(x){var f=d.getField(x);if(f==null)return null;var v=f.value;if(v===""||v===null)return null;if(typeof v!="number"){v=String(v);if(v.indexOf(",")>=0)v=v.replace(/\./g,"").replace(",",".");v=parseFloat(v);if(isNaN(v))return null;}return v;})";

// Sums add every field in whole cents, rounded from the number as typed.
TEST(ReportScripts, PrefixAndSumScript) {
  EXPECT_EQ(Prefix.size(), 260u);
  EXPECT_EQ(std::u16string(ScriptPrefix), Prefix);
  const std::u16string Start = Prefix + std::u16string(ScriptCents);
  const std::u16string Loop =
      uR"(];for(var i=0;i<f.length;i++){var v=n(f[i]);if(v!==null){s+=c(g(v));a=true;}}event.value=a?s/100:"";)";
  EXPECT_EQ(TA::SumScript({u"GP_1", u"Summe_2"}),
            Start + uR"(var s=0,a=false,f=["GP_1","Summe_2")" + Loop);
  EXPECT_EQ(TA::SumScript({}), Start + u"var s=0,a=false,f=[" + Loop);
}

// The quantity enters the position script exactly as the file writes it, as the digits and
// the decimals of its shortest form; a discount as the factor 100 - p, exactly.
TEST(ReportScripts, QuantityAndDiscountInThePositionScript) {
  const struct {
    double Menge, Pcnt;
    const char16_t* Amount;
  } Cases[] = {
      {12.5, 0, u"m(g(e),[0,[1,2,5],1],0)"},
      {3, 0, u"m(g(e),[0,[3],0],0)"},
      {0.1234567, 0, u"m(g(e),[0,[1,2,3,4,5,6,7],7],0)"},
      {-2.5, 0, u"m(g(e),[1,[2,5],1],0)"},
      {1234567.25, 0, u"m(g(e),[0,[1,2,3,4,5,6,7,2,5],2],0)"},
      {0.0000004, 0, u"m(g(e),[0,[4],7],0)"},
      {1000, 0, u"m(g(e),[0,[1],-3],0)"},
      {2, 10, u"m(g(m(g(e),[0,[2],0],0)/100),[0,[9,0],0],2)"},
      {2, -5, u"m(g(m(g(e),[0,[2],0],0)/100),[0,[1,0,5],0],2)"},
      {2, 2.5, u"m(g(m(g(e),[0,[2],0],0)/100),[0,[9,7,5],1],2)"},
      {2, 150, u"m(g(m(g(e),[0,[2],0],0)/100),[1,[5,0],0],2)"},
  };
  TGaebDoc Doc;
  for (const auto& C : Cases) {
    TGaebItem& P = Add(Doc, gkPosition, u"1", u"P");
    SetQty(P, C.Menge, u"m");
    P.Discount.Pcnt = C.Pcnt;
  }
  TReport R(Doc, u"t.x83", true);
  TA::StartPage(R);
  TA::EmitItems(R, Doc.Items);
  const TPdfDocument& Pdf = TA::Pdf(R);
  ASSERT_EQ(Pdf.FieldCount(), 2 * static_cast<int>(std::size(Cases)));
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    const std::u16string No = Utf8ToUtf16(std::to_string(I + 1));
    const TPdfField& GP = Pdf.Field(static_cast<std::int32_t>(2 * I + 1));
    EXPECT_EQ(GP.Name, u"GP_" + No);
    EXPECT_EQ(GP.Calc, FieldCalc(Prefix + std::u16string(ScriptCents) +
                                 std::u16string(ScriptProduct) + u"var e=n(\"EP_" + No +
                                 u"\");event.value=(e===null)?\"\":" + Cases[I].Amount +
                                 u"/100;"));
  }
}

// A GAEB 2000 bill of 256 nested areas, as deep as the readers go, around one position.
std::string NestedBill(bool Priced) {
  std::string T = "#begin[GAEB]\n#begin[GAEBInfo]\n[Zeichensatz]ANSI[end]\n#end[GAEBInfo]\n"
                  "#begin[Vergabe]\n[DP]83[end]\n#begin[LV]\n";
  for (int I = 1; I <= 256; ++I)
    T += "#begin[LVBereich]\n[OZ]" + std::to_string(I) + "[end]\n[Bez]Ebene " +
         std::to_string(I) + "[end]\n";
  T += "#begin[Position]\n[OZ]7[end]\n[Menge]2[end]\n[ME]m[end]\n";
  if (Priced) T += "[EP]3,50[end]\n";
  T += "[Kurztext]Ganz unten[end]\n#end[Position]\n";
  for (int I = 0; I < 256; ++I) T += "#end[LVBereich]\n";
  return T + "#end[LV]\n#end[Vergabe]\n#end[GAEB]\n";
}

// The walk over the bill goes as deep as the readers let a bill nest, on both looks.
TEST(ReportItems, TwoHundredFiftySixNestedAreas) {
  REQUIRE_TOOLS("qpdf pdftotext");
  TTempDir T;
  auto Priced = OpenGaebFile(T.Write("priced.p84", NestedBill(true)));
  const auto PricedPdf = T / "priced.pdf";
  ExportPdf(*Priced, Utf8ToUtf16(PricedPdf.string()), u"priced.p84", true);
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(PricedPdf), Out), 0) << Out;
  EXPECT_EQ(Out.find("WARNING"), std::string::npos) << Out;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 -layout " + Quote(PricedPdf) + " -", Out), 0);
  // Every area carries the one total, 2 x 3.50, and so does the bill.
  std::size_t Sums = 0;
  for (std::size_t At = Out.find("Summe "); At != std::string::npos;
       At = Out.find("Summe ", At + 1)) {
    const std::size_t End = Out.find('\n', At);
    EXPECT_NE(Out.substr(At, End - At).find("7,00"), std::string::npos) << Out.substr(At, End - At);
    ++Sums;
  }
  EXPECT_EQ(Sums, 256u);
  EXPECT_NE(Out.find("Gesamtsumme netto"), std::string::npos);

  auto Form = OpenGaebFile(T.Write("form.p83", NestedBill(false)));
  TReport R(*Form, u"form.p83", true);
  const auto FormPdf = Execute(R, T, "form.pdf");
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(FormPdf), Out), 0) << Out;
  EXPECT_EQ(Out.find("WARNING"), std::string::npos) << Out;
  // EP_1, GP_1, the innermost area's Summe_1 out to Summe_256, the rows from the outermost
  // (Z_Summe_256) in, then the totals and the place.
  const TPdfDocument& Pdf = TA::Pdf(R);
  ASSERT_EQ(Pdf.FieldCount(), 2 + 256 + 256 + 5);
  EXPECT_EQ(Pdf.Field(2).Name, u"Summe_1");
  EXPECT_EQ(Pdf.Field(2).Calc, FieldCalc(TA::SumScript({u"GP_1"})));
  EXPECT_EQ(Pdf.Field(257).Name, u"Summe_256");
  EXPECT_EQ(Pdf.Field(257).Calc, FieldCalc(TA::SumScript({u"Summe_255"})));
  EXPECT_EQ(Pdf.Field(258).Name, u"Z_Summe_256");
  EXPECT_EQ(Pdf.Field(513).Name, u"Z_Summe_1");
  EXPECT_EQ(Pdf.Field(514).Name, u"Netto");
  EXPECT_EQ(Pdf.Field(514).Calc, FieldCalc(TA::SumScript({u"Summe_256"})));
}

} // namespace
