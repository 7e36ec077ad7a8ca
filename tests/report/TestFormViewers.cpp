// The fillable form in real PDF viewers (pdf.js and MuPDF): a bidder types a unit price into
// every EP_ field and a total into the GP_ field of every position without quantity, and
// each calculated field must show what the bill gives by hand: quantity times price as
// written, rounded to cents with halves away from zero, less a position's discount, the sums
// of the rounded totals, 19 % VAT and the gross total.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "Formcheck.h"
#include "TestFiles.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;

namespace {

using TCents = std::int64_t;
__extension__ typedef __int128 TWide;

// Num / Den rounded to a whole number, halves away from zero (Den > 0).
TCents RoundDiv(TWide Num, TWide Den) {
  const TWide Mag = Num < 0 ? -Num : Num;
  TWide Q = Mag / Den;
  if (2 * (Mag % Den) >= Den) ++Q;
  return static_cast<TCents>(Num < 0 ? -Q : Q);
}

TWide Pow10(int N) {
  TWide P = 1;
  while (N-- > 0) P *= 10;
  return P;
}

// A number as the file writes it, its shortest form: Digits x 10^-Scale.
struct TWritten {
  TWide Digits = 0;
  int Scale = 0;
};

TWritten Written(double V) {
  char Buf[64];
  const auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed);
  EXPECT_EQ(Ec, std::errc());
  TWritten W;
  bool Point = false, Negative = false;
  for (const char* P = Buf; P != End; ++P) {
    if (*P == '-') Negative = true;
    else if (*P == '.') Point = true;
    else W.Digits = W.Digits * 10 + (*P - '0'), W.Scale += Point;
  }
  if (Negative) W.Digits = -W.Digits;
  return W;
}

// An amount as the form's number format shows it: "-1.234,56".
std::string Shown(TCents C) {
  const std::uint64_t A = C < 0 ? 0 - std::uint64_t(C) : std::uint64_t(C);
  std::string Units = std::to_string(A / 100);
  for (int I = int(Units.size()) - 3; I > 0; I -= 3) Units.insert(std::size_t(I), ".");
  return (C < 0 ? "-" : "") + Units + "," + char('0' + A % 100 / 10) + char('0' + A % 10);
}
std::string Shown(std::optional<TCents> C) { return C ? Shown(*C) : ""; }

// A unit price in thousandths as its field shows it: two decimals, three when the third is
// not 0 ("12,50", "1,005").
std::string ShownPrice(TCents Milli) {
  const TCents A = Milli < 0 ? -Milli : Milli;
  return (Milli < 0 ? "-" : "") + Shown(A / 10) + (A % 10 != 0 ? std::to_string(A % 10) : "");
}

// An amount in thousandths as a bidder types it: "12", "7,5", "123,45" or "1,005". Always
// below 1000, so without a thousands point: pdf.js drops a typed "." and MuPDF refuses
// "1.234,56".
std::string Typed(TCents Milli) {
  std::string S = std::to_string(Milli / 1000);
  std::string Decimals = std::to_string(1000 + Milli % 1000).substr(1);
  while (!Decimals.empty() && Decimals.back() == '0') Decimals.pop_back();
  return Decimals.empty() ? S : S + "," + Decimals;
}

// The filled-in form worked out from the bill alone: the fields named by the numbering rules
// (positions in document order, excluded ones included; an area after its contents), each
// amount reckoned exactly in cents. Prices in thousandths, when given, are typed one by one
// into the positions in document order (unit prices, and the totals of positions without
// quantity); otherwise each position gets a price of its own.
class TFilledForm {
public:
  explicit TFilledForm(const TGaebDoc& Doc, std::vector<TCents> Prices = {})
      : FPrices(std::move(Prices)) {
    const std::optional<TCents> Net = SumOf(Doc.Items, 0);
    const std::optional<TCents> Vat = Net ? std::optional(RoundDiv(TWide(*Net) * 19, 100)) : std::nullopt;
    Fields["Netto"] = Shown(Net);
    Fields["USt"] = Shown(Vat);
    Fields["Brutto"] = Net ? Shown(*Net + *Vat) : "";
    EXPECT_EQ(FNext, FPrices.size()) << "prices left untyped";
  }

  TFieldSets Sets;                            // the entries, in typing order
  std::map<std::string, std::string> Fields;  // every calculated field and what it shows
  // What the bill holds.
  bool Nested = false, Excluded = false, NoQuantity = false, Alternative = false;

private:
  std::optional<TCents> SumOf(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Level) {
    std::optional<TCents> Sum;
    for (const auto& Item : Items) {
      std::optional<TCents> V;
      if (Item->Kind == gkBereich) V = Area(*Item, Level);
      if (Item->Kind == gkPosition) V = Position(*Item);
      if (V) Sum = Sum.value_or(0) + *V;
    }
    return Sum;
  }

  // An alternative area shows its own sum and adds nothing to its parent's.
  std::optional<TCents> Area(const TGaebItem& A, int Level) {
    Nested = Nested || Level > 0;
    const std::optional<TCents> Sum = SumOf(A.Children, Level + 1);
    const std::string Name = "Summe_" + std::to_string(++SumNo);
    Fields[Name] = Fields["Z_" + Name] = Shown(Sum);
    if (A.Excluded) {
      Alternative = true;
      return std::nullopt;
    }
    return Sum;
  }

  // The next given price, or one made up for position PosNo (Made, in thousandths).
  TCents Price(TCents Made) {
    if (FPrices.empty()) return Made;
    EXPECT_LT(FNext, FPrices.size()) << "too few prices";
    return FNext < FPrices.size() ? FPrices[FNext++] : 0;
  }

  std::optional<TCents> Position(const TGaebItem& P) {
    const std::string No = std::to_string(++PosNo);
    if (P.Excluded || !P.HasMenge) {
      if (P.Excluded) {
        const TCents Milli = Price(10 * (1 + (PosNo * 7919 + 4243) % 98999));
        Sets.emplace_back("EP_" + No, Typed(Milli));
        Fields["EP_" + No] = ShownPrice(Milli);
        Excluded = true;
        return std::nullopt;
      }
      // No quantity: the bidder types the total himself, in cents.
      NoQuantity = true;
      const TCents Total = Price(10 * (100 + PosNo * 3571 % 89900)) / 10;
      Sets.emplace_back("GP_" + No, Typed(10 * Total));
      Fields["GP_" + No] = Shown(Total);
      return Total;
    }
    // Some made-up prices have a third decimal, and some products land on half a cent.
    const TCents Milli = Price(1 + (PosNo * 7919 + 4243) % 998999);
    Sets.emplace_back("EP_" + No, Typed(Milli));
    Fields["EP_" + No] = ShownPrice(Milli);
    const TWritten Q = Written(P.Menge);
    TCents Total = RoundDiv(TWide(Milli) * Q.Digits, Pow10(Q.Scale + 1));
    if (P.Discount.Pcnt != 0) {
      const TWritten D = Written(P.Discount.Pcnt);
      Total = RoundDiv(TWide(Total) * (100 * Pow10(D.Scale) - D.Digits), 100 * Pow10(D.Scale));
    }
    Fields["GP_" + No] = Shown(Total);
    return Total;
  }

  std::vector<TCents> FPrices;
  std::size_t FNext = 0;
  std::int32_t PosNo = 0, SumNo = 0;
};

bool IsCalculated(const std::string& Name) {
  return Name.starts_with("GP_") || Name.starts_with("Summe_") || Name.starts_with("Z_") ||
         Name == "Netto" || Name == "USt" || Name == "Brutto";
}

// Every difference between the calculated fields the viewer has and the expected ones.
std::string Differences(const std::map<std::string, std::string>& Got,
                        const std::map<std::string, std::string>& Want) {
  std::string D;
  for (const auto& [Name, Text] : Want)
    if (auto It = Got.find(Name); It == Got.end())
      D += Name + ": missing\n";
    else if (It->second != Text)
      D += Name + ": shows \"" + It->second + "\", expected \"" + Text + "\"\n";
  for (const auto& [Name, Text] : Got)
    if (IsCalculated(Name) && !Want.contains(Name)) D += Name + ": unexpected field\n";
  return D;
}

// Converts the bill to a form, fills it in the viewer and compares every calculated field.
TFilledForm CheckForm(const TFormViewer& V, const std::filesystem::path& Source,
                      std::vector<TCents> Prices = {}) {
  SCOPED_TRACE(std::string(ViewerName(V.Viewer())) + ": " + Source.filename().string());
  const auto Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  EXPECT_FALSE(Doc->HasPrices());
  TFilledForm Form(*Doc, std::move(Prices));
  TTempDir T;
  const auto Pdf = T / "form.pdf";
  ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), u"form.x83", true);

  const TFormState S = V.Fill(Pdf, Form.Sets);
  EXPECT_EQ(S.Rc, 0) << S.Output;
  EXPECT_EQ(S.Alerts + S.Errors, 0u) << S.Output;
  const std::string Diff = Differences(S.Fields, Form.Fields);
  EXPECT_TRUE(Diff.empty()) << Diff;
  EXPECT_NE(Form.Fields["Netto"], "");

  // Without a rate there is no VAT, and the gross total is the net total. MuPDF cannot be
  // asked this: its number keystroke check refuses an empty entry and keeps the 19.
  if (V.Viewer() == TViewer::PdfJs) {
    TFieldSets Sets = Form.Sets;
    Sets.emplace_back("USt_Satz", "");
    TFormState NoRate = V.Fill(Pdf, Sets);
    EXPECT_EQ(NoRate.Rc, 0) << NoRate.Output;
    EXPECT_EQ(NoRate.Fields["USt_Satz"], "");
    EXPECT_EQ(NoRate.Fields["USt"], "");
    EXPECT_EQ(NoRate.Fields["Netto"], Form.Fields["Netto"]);
    EXPECT_EQ(NoRate.Fields["Brutto"], Form.Fields["Netto"]);
  }
  return Form;
}

class FormViewers : public testing::TestWithParam<TViewer> {};

// Our own bills: sub-areas, an empty area, an area whose only position is excluded, a credit,
// six decimals, lump sums without quantity, positions beside areas, and a bill without areas.
TEST_P(FormViewers, OwnBillsCalculate) {
  REQUIRE_VIEWER(V, GetParam());
  for (const char* Name : {"form-mixed.x83", "form-flat.x83"})
    CheckForm(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / Name);
}

// Alternative areas, one inside an area and one at the top: each sum field shows its own sum,
// and neither the sum above it nor the net total adds it.
TEST_P(FormViewers, AlternativeAreasCountNowhere) {
  REQUIRE_VIEWER(V, GetParam());
  const TFilledForm F =
      CheckForm(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / "alternative-areas.x83",
                {100000, 121200, 65000, 500000});
  EXPECT_TRUE(F.Alternative);
  const std::map<std::string, std::string> Want = {
      {"Summe_1", "1.000,00"}, {"Summe_2", "1.212,00"}, {"Z_Summe_2", "1.212,00"},
      {"Summe_3", "130,00"},   {"Summe_4", "1.130,00"}, {"Summe_5", "500,00"},
      {"Z_Summe_5", "500,00"}, {"Netto", "1.130,00"}};
  for (const auto& [Name, Text] : Want) EXPECT_EQ(F.Fields.at(Name), Text) << Name;
}

// Halves of a cent, judged on the numbers as typed and written: 1 x 1,005 = 1,01;
// 1 x 2,675 = 2,68; -1 x 1,125 = -1,13; 3 x 0,335 = 1,01; 126,646 x 10,123 = 1.282,04;
// 2,5 x 4,21 = 10,53 less 10 % = 9,48; 0,001 x 5 = 0,01; a surcharge item's total typed; a
// position that "entfällt" counts nowhere. The net total 1.295,50 makes a VAT of 246,145,
// which shows 246,15. (pdf.js shows an amount between -1 and 0 without its sign, so the
// credit stays beyond -1.)
TEST_P(FormViewers, HalvesRoundAwayFromZeroAsWritten) {
  REQUIRE_VIEWER(V, GetParam());
  const TFilledForm F = CheckForm(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / "form-rounding.x83",
                                  {1005, 2675, 1125, 335, 10123, 4210, 5000, 400, 7000});
  const std::map<std::string, std::string> Want = {
      {"GP_1", "1,01"}, {"GP_2", "2,68"}, {"GP_3", "-1,13"},     {"GP_4", "1,01"},
      {"GP_5", "1.282,04"}, {"GP_6", "9,48"}, {"GP_7", "0,01"}, {"GP_8", "0,40"},
      {"Netto", "1.295,50"}, {"USt", "246,15"}, {"Brutto", "1.541,65"}};
  for (const auto& [Name, Text] : Want) EXPECT_EQ(F.Fields.at(Name), Text) << Name;
}

TEST_P(FormViewers, SamplesCalculate) {
  REQUIRE_VIEWER(V, GetParam());
  const std::filesystem::path Dir(QUENDAL_SAMPLES);
  if (!std::filesystem::is_directory(Dir)) GTEST_SKIP() << "no samples at " << Dir;
  bool Nested = false, Excluded = false, NoQuantity = false, Alternative = false;
  for (const char* Name : {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X83", "gaeb-php/boq.x83",
                           "gaeb-musterdateien/aus-dem-handbuch_gaeb2000.p83", "dangl-examples/gaeb2000.p83"}) {
    const TFilledForm F = CheckForm(V, Dir / Name);
    Nested = Nested || F.Nested;
    Excluded = Excluded || F.Excluded;
    NoQuantity = NoQuantity || F.NoQuantity;
    Alternative = Alternative || F.Alternative;
  }
  // The samples were chosen to hold all four; a changed sample must not drop one unseen.
  EXPECT_TRUE(Nested);
  EXPECT_TRUE(Excluded);
  EXPECT_TRUE(NoQuantity);
  EXPECT_TRUE(Alternative);
}

// The viewer page itself types and tabs in Chromium, with the minified script sandbox whose
// own top-level names are short: a script that declared its names globally was refused
// there whole. One bill, as each run takes seconds.
TEST(FormViewerPage, OwnBillCalculates) {
  REQUIRE_VIEWER(V, TViewer::PdfJsPage);
  CheckForm(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / "form-mixed.x83");
}

INSTANTIATE_TEST_SUITE_P(Viewers, FormViewers, testing::Values(TViewer::PdfJs, TViewer::MuPdf), ViewerTestName);

// A unit price shows as typed, with two or three decimals, beside the total reckoned from it;
// a fourth decimal is rounded half away from zero on the digits as typed, before the field
// shows the price and the totals use it. Alike in pdf.js (script sandbox and viewer page) and
// MuPDF.
class UnitPriceFields : public testing::TestWithParam<TViewer> {};

void CheckTyped(const TFormViewer& V, const std::filesystem::path& Source, const TFieldSets& Sets,
                const std::map<std::string, std::string>& Want) {
  SCOPED_TRACE(std::string(ViewerName(V.Viewer())) + ": " + Source.filename().string());
  const auto Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  TTempDir T;
  const auto Pdf = T / "form.pdf";
  ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), u"form.x83", true);
  const TFormState S = V.Fill(Pdf, Sets);
  EXPECT_EQ(S.Rc, 0) << S.Output;
  EXPECT_EQ(S.Alerts + S.Errors, 0u) << S.Output;
  for (const auto& [Name, Text] : Want) {
    const auto It = S.Fields.find(Name);
    EXPECT_EQ(It == S.Fields.end() ? "(missing)" : It->second, Text) << Name;
  }
}

// 1,0049 shows 1,005 and makes 1,01; 1,12549 shows 1,125 and, as a credit, -1,13; 0,3345
// shows 0,335 and three times it 1,01; 9,9995 carries to 10,00; 12,5 shows 12,50; and a
// price that entfällt shows its three decimals too.
TEST_P(UnitPriceFields, ShowThePriceTheTotalsUse) {
  REQUIRE_VIEWER(V, GetParam());
  CheckTyped(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / "form-rounding.x83",
             {{"EP_1", "1,0049"}, {"EP_2", "12,5"}, {"EP_3", "1,12549"}, {"EP_4", "0,3345"},
              {"EP_5", "9,9995"}, {"EP_9", "7,0006"}},
             {{"EP_1", "1,005"}, {"GP_1", "1,01"}, {"EP_2", "12,50"}, {"GP_2", "12,50"},
              {"EP_3", "1,125"}, {"GP_3", "-1,13"}, {"EP_4", "0,335"}, {"GP_4", "1,01"},
              {"EP_5", "10,00"}, {"GP_5", "1.266,46"}, {"EP_9", "7,001"},
              {"Summe_1", "1.279,85"}, {"Netto", "1.279,85"}});
}

// The bill the fault was seen on: 2,675 at 1,000 psch and 1,005 at 6,000 Wo.
TEST_P(UnitPriceFields, SampleShowsThePriceTheTotalsUse) {
  REQUIRE_VIEWER(V, GetParam());
  const std::filesystem::path Sample =
      std::filesystem::path(QUENDAL_SAMPLES) / "ddrews-testdata" / "1561 - 02_ROHBAUARBEITEN.X83";
  if (!std::filesystem::exists(Sample)) {
    if (InCI()) FAIL() << "sample missing: " << Sample;
    GTEST_SKIP() << "sample missing: " << Sample;
  }
  CheckTyped(V, Sample, {{"EP_1", "2,675"}, {"EP_2", "1,005"}, {"EP_3", "1,0049"}},
             {{"EP_1", "2,675"}, {"GP_1", "2,68"}, {"EP_2", "1,005"}, {"GP_2", "6,03"},
              {"EP_3", "1,005"}, {"GP_3", "1,01"}});
}

INSTANTIATE_TEST_SUITE_P(Viewers, UnitPriceFields,
                         testing::Values(TViewer::PdfJs, TViewer::PdfJsPage, TViewer::MuPdf),
                         ViewerTestName);

} // namespace
