// Every priced public DA XML sample against the figures the file states itself: each
// position's amount against its IT (a position that counts nowhere against an IT of 0 or of
// its own amount), each area's sum line against its Total and its final amount against
// TotAfterDisc (else TotalLSUM, else Total), and the net total the PDF prints against
// BoQInfo/Totals (TotAfterDisc, else Total). The report corpus reads every amount of these
// PDFs back against the model; here the model meets the file.
//
// Where the file's own figure cannot follow from what it holds or from the rules, the
// difference is listed below with its cause. Any other difference fails, and so does a listed
// one that no longer occurs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "LayoutTestUtil.h"
#include "gaeb/GaebReader.h"
#include "gaeb/GaebXmlReader.h"
#include "gaeb/XmlDom.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

struct TException {
  const char* File;
  const char* What;  // "position OZ", "area OZ" or "net total"
  const char* Cause;
};

const char* const AltPositions =
    "the X84 lacks the alternative-position marks (ALNGroupNo, ALNSerNo) that the X86 of the "
    "same bill gives in this area: the file leaves the alternatives out of its total but marks "
    "them nowhere";
const char* const NotApplX84 =
    "the X84 lacks the NotAppl mark of the area's position 30: it states an IT of 1282.04 for "
    "it and leaves it out of the area's total";
const char* const AltAreaX84 =
    "the file leaves its area 40 out of the total, an alternative area (ALNBSerNo 1) in the "
    "X86 but unmarked here, besides the differences of its areas 20 and 40";
const char* const FromArea110 = "follows from the area 1.10 above";
const char* const Components =
    "the stated IT 500.00 contradicts the item's own 10 x 50.00 less its 5 % discount (475.00)";
const char* const FromComponents =
    "follows from position 01.0010 (the file also states 50.00 for a 10 % surcharge on 50.00)";

const TException Exceptions[] = {
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", "area 01.10.20", AltPositions},
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", "area 01.10.40", NotApplX84},
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", "area 01.10", AltAreaX84},
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", "area 01", FromArea110},
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", "net total", FromArea110},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", "area 1.10.20", AltPositions},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", "area 1.10.40", NotApplX84},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", "area 1.10", AltAreaX84},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", "area 1", FromArea110},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", "net total", FromArea110},
    {"gaeb-php/components.x84", "position 01.0010", Components},
    {"gaeb-php/components.x84", "area 01", FromComponents},
    {"gaeb-php/components.x84", "net total", FromComponents},
};

// A figure of the file in cents, when it states one.
bool Figure(const _xmlNode* Node, std::u16string_view Name, std::int64_t& Cents) {
  double V = 0;
  if (!TryParseInvariantNumber(XmlChildText(Node, Name), V)) return false;
  Cents = AmountCents(V);
  return true;
}

std::string Money(std::int64_t Cents) { return Utf16ToUtf8(FormatCents(Cents, GermanFormat)); }

void Walk(const TItemList& Items, const std::function<void(const TGaebItem&)>& F) {
  for (const auto& I : Items) {
    F(*I);
    Walk(I->Children, F);
  }
}

// The amount printed on the line "Gesamtsumme netto".
std::string PrintedNetTotal(const fs::path& Pdf) {
  const std::string Text = PdfToText(Pdf, "-layout -enc UTF-8");
  const std::size_t At = Text.rfind("Gesamtsumme netto");
  if (At == std::string::npos) return "";
  const std::string Line = Text.substr(At, Text.find('\n', At) - At);
  const std::size_t Last = Line.find_last_of(' ');
  return Line.substr(Last + 1);
}

} // namespace

TEST(PricedSamples, PrintTheFilesOwnFigures) {
  const fs::path Samples = QUENDAL_SAMPLES;
  if (!fs::is_directory(Samples)) GTEST_SKIP() << "Beispieldateien nicht vorhanden (" << Samples << ")";
  REQUIRE_TOOLS("pdftotext");
  std::set<std::string> Priced;
  std::map<std::string, std::string> Found;  // "file: what" -> the difference
  for (const auto& E : fs::recursive_directory_iterator(Samples)) {
    std::string Ext = E.path().extension().string();
    std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
    if (Ext != ".x84" && Ext != ".x86") continue;
    const std::string Rel = fs::relative(E.path(), Samples).generic_string();
    const auto Doc = OpenGaebFile(Utf8ToUtf16(E.path().string()));
    if (!Doc->HasPrices()) continue;
    Priced.insert(Rel);
    auto Differs = [&](const std::string& What, std::int64_t Ours, std::int64_t File) {
      if (Ours != File) Found[Rel + ": " + What] = Money(Ours) + " against the file's " + Money(File);
    };
    Walk(Doc->Items, [&](const TGaebItem& I) {
      if (I.Kind == gkPosition) {
        std::int64_t File = 0, Ours = 0;
        if (!Figure(I.XmlSource, u"IT", File)) return;
        const bool Has = I.PosTotalCents(Ours);
        // Printed as "nur EP": the file gives it no amount or its own.
        if (I.Excluded && (File == 0 || (Has && Ours == File))) return;
        Differs("position " + Utf16ToUtf8(I.OZ), Has ? Ours : 0, File);
      } else if (I.Kind == gkBereich) {
        const _xmlNode* Totals = XmlChild(I.XmlSource, u"Totals");
        std::int64_t Sum = 0, Final = 0;
        if (!Figure(Totals, u"Total", Sum)) return;
        if (!Figure(Totals, u"TotAfterDisc", Final) && !Figure(Totals, u"TotalLSUM", Final))
          Final = Sum;
        const TDiscountSteps S = I.DiscountSteps();
        const std::string What = "area " + Utf16ToUtf8(I.OZ);
        Differs(What, S.Sum, Sum);
        if (S.Sum == Sum) Differs(What, S.Final, Final);
      }
    });
    const _xmlNode* Totals =
        XmlPath(Doc->XmlDoc->DocumentElement(), {u"Award", u"BoQ", u"BoQInfo", u"Totals"});
    std::int64_t Net = 0;
    if (Figure(Totals, u"TotAfterDisc", Net) || Figure(Totals, u"Total", Net)) {
      TTempDir T;
      const fs::path Pdf = T / "out.pdf";
      ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), u"priced.x86", false);
      const std::string Printed = PrintedNetTotal(Pdf);
      if (Printed != Money(Net))
        Found[Rel + ": net total"] = Printed + " printed against the file's " + Money(Net);
    }
  }
  for (const TException& X : Exceptions) {
    EXPECT_TRUE(Priced.contains(X.File)) << X.File << " is no priced sample";
    const std::string Key = std::string(X.File) + ": " + X.What;
    if (Found.erase(Key) == 0) ADD_FAILURE() << Key << " now follows the file: " << X.Cause;
  }
  for (const auto& [Key, Difference] : Found) ADD_FAILURE() << Key << ": " << Difference;
}
