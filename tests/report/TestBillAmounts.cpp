// A priced bill read as an estimator reads it, next to the figures the file states itself:
// halves of a cent rounded as written, also where a number has many decimals, the labels of
// positions that entfallen, of discounts and of surcharges, under a sum with a discount the
// lines down to the amount it counts with, and alternative areas that count nowhere. Each line
// as pdftotext lays it out, blanks collapsed, in page order.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LayoutTestUtil.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

struct TBillLines {
  const char* Name;
  const char* File;  // among the test data
  std::vector<std::string> Lines;
};

const TBillLines Cases[] = {
    {"DaXml", "report/discounts.x86",
     {"01.0010 Anker", "1,000 St 1,005 1,01",
      "01.0020 Winkel", "1,000 St 2,675 2,68",
      "01.0030 Aushub", "Nachlass 10,00 % 40,000 m³ 20,00 720,00",
      "01.0040 Entfallene Leiste", "entfällt 126,646 m 10,123 nur EP",
      "01.0050 Zuschlag Winterbau", "Zuschlag 10,00 % auf 723,69 72,37",
      "01.0060 Zuschlag Kleinteile", "Zuschlag 5,00 % auf 100,00 5,00",
      "01.0070 Eilzuschlag", "Aufschlag 5,00 % 3,000 St 1,50 4,73",
      "Summe 01 Mauerwerk 805,79", "Nachlass 10,00 % -80,58", "Summe 01 nach Nachlass 725,21",
      "02.0010 Innenputz", "psch 1.000,00 1.000,00",
      "Summe 02 Putz 1.000,00", "Pauschalsumme 900,00", "Nachlass -50,00",
      "Summe 02 nach Nachlass 850,00",
      "Zusammenstellung", "01 Mauerwerk 725,21", "02 Putz 850,00", "Zwischensumme 1.575,21",
      "Nachlass 5,00 % -78,76", "Gesamtsumme netto 1.496,45"}},
    {"P2000", "report/entfaellt.p86",
     {"01.0010 Anker setzen", "1,000 St 1,005 1,01",
      "01.0020 Leiste entfällt", "entfällt 12,500 m 10,00 nur EP",
      "01.0030 Winkel nach Bedarf", "Bedarfsposition mit GB 1,000 St 2,675 2,68",
      "01.0040 Pumpe vorhalten", "Bedarfsposition ohne GB, entfällt 3,000 St 4,00 nur EP",
      "Summe 01 Erdarbeiten 3,69", "Zusammenstellung", "01 Erdarbeiten 3,69",
      "Gesamtsumme netto 3,69"}},
    // An alternative area prints its sum, says which sum leaves it out, and counts nowhere.
    {"AlternativeAreas", "report/alternative-areas.x86",
     {"10,000 m 100,00 1.000,00", "Summe 01.01 Grundausführung 1.000,00",
      "10,000 m 121,20 1.212,00", "Summe 01.02 Wahlausführung 1.212,00",
      "Wahlbereich (Gruppe 100) – nicht in Summe 01 enthalten",
      "Summe 01.03 Abdeckungen 130,00", "Summe 01 Schächte 1.130,00",
      "Summe 02 Schächte als Fertigteil 500,00",
      "Wahlbereich (Gruppe 200) – nicht in Gesamtsumme netto enthalten",
      "Zusammenstellung", "01 Schächte 1.130,00", "01.01 Grundausführung 1.000,00",
      "01.02 Wahlausführung 1.212,00", "Wahlbereich (Gruppe 100) – nicht in Summe 01 enthalten",
      "01.03 Abdeckungen 130,00", "02 Schächte als Fertigteil 500,00",
      "Wahlbereich (Gruppe 200) – nicht in Gesamtsumme netto enthalten",
      "Gesamtsumme netto 1.130,00"}},
    // Many decimals read as the nearest double keep the half cent they write.
    {"ManyDigitsDaXml", "report/many-digits.x86",
     {"01.0010 Leitung", "341,523 m 25.000,00 8.538.083,86",
      "01.0020 Pauschale", "Nachlass 9,586546 % 1,000 psch 312.500,00 282.542,05",
      "Summe 01 Stellen 8.820.625,91", "Gesamtsumme netto 8.820.625,91"}},
    {"ManyDigitsP2000", "report/many-digits.p86",
     {"01.0010 Leitung", "25.000,000 m 341,523 8.538.083,86", "Summe 01 Stellen 8.538.083,86",
      "Gesamtsumme netto 8.538.083,86"}},
};

void PrintTo(const TBillLines& C, std::ostream* Os) { *Os << C.File; }

// The lines of a text, each with its runs of blanks made one blank and trimmed.
std::vector<std::string> CollapsedLines(const std::string& Text) {
  std::vector<std::string> R(1);
  for (char C : Text) {
    if (C == '\n' || C == '\f') {
      R.emplace_back();
    } else if (C == ' ') {
      if (!R.back().empty() && R.back().back() != ' ') R.back() += ' ';
    } else {
      R.back() += C;
    }
  }
  for (std::string& L : R)
    while (!L.empty() && L.back() == ' ') L.pop_back();
  return R;
}

class BillAmounts : public ::testing::TestWithParam<TBillLines> {};

TEST_P(BillAmounts, PrintedAsTheBillStatesThem) {
  const TBillLines& C = GetParam();
  REQUIRE_TOOLS("pdftotext");
  const fs::path Source = fs::path(QUENDAL_TEST_DATA) / C.File;
  auto Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  TTempDir T;
  const fs::path Pdf = T / "out.pdf";
  ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), Utf8ToUtf16(Source.filename().string()), false);
  const std::vector<std::string> Lines = CollapsedLines(PdfToText(Pdf, "-layout -enc UTF-8"));
  std::size_t At = 0;
  for (const std::string& Want : C.Lines) {
    std::size_t Found = At;
    while (Found < Lines.size() && Lines[Found] != Want) ++Found;
    if (Found == Lines.size()) {
      ADD_FAILURE() << "line \"" << Want << "\" missing after line " << At << " of " << C.File;
      continue;
    }
    At = Found + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Bills, BillAmounts, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
