// The fillable form in real PDF viewers (pdf.js and MuPDF): a bidder types a unit price into
// every EP_ field and a total into the GP_ field of every position without quantity, and
// each calculated field must show what the bill gives by hand: quantity times price rounded
// to cents, the sums of the rounded totals, 19 % VAT and the gross total.

#include <gtest/gtest.h>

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

// Num / Den rounded to a whole number, halves upwards, as Math.round does (Den > 0).
TCents RoundDiv(TCents Num, TCents Den) {
  TCents Q = Num / Den, R = Num % Den;
  if (R < 0) --Q, R += Den;
  return 2 * R >= Den ? Q + 1 : Q;
}

// An amount as the form's number format shows it: "-1.234,56".
std::string Shown(TCents C) {
  const std::uint64_t A = C < 0 ? 0 - std::uint64_t(C) : std::uint64_t(C);
  std::string Units = std::to_string(A / 100);
  for (int I = int(Units.size()) - 3; I > 0; I -= 3) Units.insert(std::size_t(I), ".");
  return (C < 0 ? "-" : "") + Units + "," + char('0' + A % 100 / 10) + char('0' + A % 10);
}
std::string Shown(std::optional<TCents> C) { return C ? Shown(*C) : ""; }

// An amount as a bidder types it: "12", "7,5" or "123,45". Always below 1000, so without a
// thousands point: pdf.js drops a typed "." and MuPDF refuses "1.234,56".
std::string Typed(TCents C) {
  std::string S = std::to_string(C / 100);
  if (C % 100 != 0) S += "," + std::to_string(C % 100 / 10);
  if (C % 10 != 0) S += char('0' + C % 10);
  return S;
}

// The filled-in form worked out from the bill alone: the fields named by the numbering rules
// (positions in document order, excluded ones included; an area after its contents), each
// amount reckoned exactly in cents.
class TFilledForm {
public:
  explicit TFilledForm(const TGaebDoc& Doc) {
    const std::optional<TCents> Net = SumOf(Doc.Items, 0);
    const std::optional<TCents> Vat = Net ? std::optional(RoundDiv(*Net * 19, 100)) : std::nullopt;
    Fields["Netto"] = Shown(Net);
    Fields["USt"] = Shown(Vat);
    Fields["Brutto"] = Net ? Shown(*Net + *Vat) : "";
  }

  TFieldSets Sets;                            // the entries, in typing order
  std::map<std::string, std::string> Fields;  // every calculated field and what it shows
  bool Nested = false, Excluded = false, NoQuantity = false;  // what the bill holds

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

  std::optional<TCents> Area(const TGaebItem& A, int Level) {
    Nested = Nested || Level > 0;
    const std::optional<TCents> Sum = SumOf(A.Children, Level + 1);
    const std::string Name = "Summe_" + std::to_string(++SumNo);
    Fields[Name] = Fields["Z_" + Name] = Shown(Sum);
    return Sum;
  }

  std::optional<TCents> Position(const TGaebItem& P) {
    const std::string No = std::to_string(++PosNo);
    TCents Price = 1 + (PosNo * 7919 + 4243) % 98999;
    if (P.Excluded || !P.HasMenge) {
      Sets.emplace_back("EP_" + No, Typed(Price));
      if (P.Excluded) {
        Excluded = true;
        return std::nullopt;
      }
      // No quantity: the bidder types the total himself.
      NoQuantity = true;
      const TCents Total = 100 + PosNo * 3571 % 89900;
      Sets.emplace_back("GP_" + No, Typed(Total));
      Fields["GP_" + No] = Shown(Total);
      return Total;
    }
    // The script multiplies by the quantity written with at most six decimals.
    EXPECT_LT(std::fabs(P.Menge), 9e7) << "quantity too large for this test's arithmetic";
    const TCents Qty = std::llround(P.Menge * 1e6);
    // Exactly half a cent is decided by how the doubles in the viewer happen to hold the
    // price, as the program rounds the binary value too; the test types no such price, so
    // that the exact figure is the one to expect.
    while ((Price * Qty) % 1000000 == 500000 || (Price * Qty) % 1000000 == -500000) ++Price;
    Sets.emplace_back("EP_" + No, Typed(Price));
    const TCents Total = RoundDiv(Price * Qty, 1000000);
    Fields["GP_" + No] = Shown(Total);
    return Total;
  }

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
TFilledForm CheckForm(const TFormViewer& V, const std::filesystem::path& Source) {
  SCOPED_TRACE(std::string(ViewerName(V.Viewer())) + ": " + Source.filename().string());
  const auto Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  EXPECT_FALSE(Doc->HasPrices());
  TFilledForm Form(*Doc);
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

TEST_P(FormViewers, SamplesCalculate) {
  REQUIRE_VIEWER(V, GetParam());
  const std::filesystem::path Dir(QUENDAL_SAMPLES);
  if (!std::filesystem::is_directory(Dir)) GTEST_SKIP() << "no samples at " << Dir;
  bool Nested = false, Excluded = false, NoQuantity = false;
  for (const char* Name : {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X83", "gaeb-php/boq.x83",
                           "gaeb-musterdateien/aus-dem-handbuch_gaeb2000.p83", "dangl-examples/gaeb2000.p83"}) {
    const TFilledForm F = CheckForm(V, Dir / Name);
    Nested = Nested || F.Nested;
    Excluded = Excluded || F.Excluded;
    NoQuantity = NoQuantity || F.NoQuantity;
  }
  // The samples were chosen to hold all three; a changed sample must not drop one unseen.
  EXPECT_TRUE(Nested);
  EXPECT_TRUE(Excluded);
  EXPECT_TRUE(NoQuantity);
}

// The viewer page itself types and tabs in Chromium, with the minified script sandbox whose
// own top-level names are short: a script that declared its names globally was refused
// there whole. One bill, as each run takes seconds.
TEST(FormViewerPage, OwnBillCalculates) {
  REQUIRE_VIEWER(V, TViewer::PdfJsPage);
  CheckForm(V, std::filesystem::path(QUENDAL_TEST_DATA) / "report" / "form-mixed.x83");
}

INSTANTIATE_TEST_SUITE_P(Viewers, FormViewers, testing::Values(TViewer::PdfJs, TViewer::MuPdf), ViewerTestName);

} // namespace
