// The page frame on real files: every public sample that loads gives a PDF that qpdf accepts
// without a warning, with the header titles and "Seite i von n" on every page, every row of the
// project block that has a value, and the preliminary remarks with their umlauts, euro signs
// and dashes, as pdftotext reads them; nothing stands outside the printable area.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "LayoutTestUtil.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
using namespace quendal::test;

namespace {

const std::filesystem::path Samples = QUENDAL_SAMPLES;

std::vector<std::string> SampleFiles() {
  std::vector<std::string> R;
  std::error_code Ec;
  if (!std::filesystem::is_directory(Samples, Ec)) return {""};
  for (const auto& E : std::filesystem::recursive_directory_iterator(Samples, Ec))
    if (E.is_regular_file() && E.path().filename() != "README.md")
      R.push_back(std::filesystem::relative(E.path(), Samples).string());
  std::sort(R.begin(), R.end());
  return R;
}

// Text as printed: characters the fonts' code page lacks become "?"; runs of white space one
// blank.
std::string Printed(std::u16string_view S) {
  const std::string U = Utf16ToUtf8(DecodeCp1252(EncodeCp1252(S)));
  std::string R;
  for (char C : U) {
    const bool Space = C == ' ' || C == '\n' || C == '\t' || C == '\r';
    if (!Space) R += C;
    else if (!R.empty() && R.back() != ' ') R += ' ';
  }
  return R;
}

// A value's first word, as far as a line surely holds it.
std::string FirstWord(const std::u16string& Value) {
  const std::string P = Printed(Trim(Value));
  return P.substr(0, std::min<std::size_t>({P.find(' '), 20}));
}

class ReportSamples : public testing::TestWithParam<std::string> {};

TEST_P(ReportSamples, FrameAndBlocksReadBack) {
  if (GetParam().empty()) GTEST_SKIP() << "no samples at " << Samples;
  REQUIRE_PDF_TOOL("qpdf");
  REQUIRE_PDF_TOOL("pdftotext");
  const std::filesystem::path Source = Samples / GetParam();
  std::unique_ptr<TGaebDoc> Doc;
  try {
    Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  } catch (const std::exception& E) {
    GTEST_SKIP() << "not loaded: " << E.what();
  }
  TTempDir Dir;
  const auto File = Dir / "sample.pdf";
  const std::u16string Name = Utf8ToUtf16(Source.filename().string());
  ExportPdf(*Doc, Utf8ToUtf16(File.string()), Name, true);
  EXPECT_EQ(QpdfProblems(File), "");

  std::vector<std::string> Pages = PdfPagesText(File);
  for (std::string& P : Pages) P = Printed(Utf8ToUtf16(P));
  ASSERT_GE(Pages.size(), 2u);

  const std::u16string Left = Doc->PrjBez.empty() ? Doc->PrjName : Doc->PrjBez;
  const std::u16string Right =
      Doc->LVName.empty() ? Doc->LVBez : u"LV " + Doc->LVName + u" \u2013 " + Doc->LVBez;
  const std::string LeftTitle = Printed(TPdfDocument::FitText(Left, pfBold, 9, 240));
  const std::string RightTitle = Printed(Trim(TPdfDocument::FitText(Right, pfBold, 9, 250)));
  for (std::size_t I = 0; I < Pages.size(); ++I) {
    SCOPED_TRACE("page " + std::to_string(I + 1));
    EXPECT_NE(Pages[I].find("Seite " + std::to_string(I + 1) + " von " + std::to_string(Pages.size())),
              std::string::npos);
    EXPECT_NE(Pages[I].find(LeftTitle), std::string::npos) << LeftTitle;
    EXPECT_NE(Pages[I].find(RightTitle), std::string::npos) << RightTitle;
  }

  // Every row with a value: its caption and the value's first word on the first page.
  std::u16string Client;
  for (const auto& L : Doc->AGAdresse) Client += L + u"\n";
  const std::pair<const char*, std::u16string> Rows[] = {
      {"Projekt", Doc->PrjBez + u" " + Doc->PrjName}, {"Leistungsverzeichnis", Doc->LVName + u" " + Doc->LVBez},
      {"Auftraggeber", Client}, {"Vergabenummer", Doc->VergNr}, {"Datum", Doc->LVDatum},
      {"Währung", Doc->Waehrung}, {"Datenformat", Doc->SourceFormat}, {"Erstellt mit", Doc->ProgSystem},
      {"Quelldatei", Name}};
  for (const auto& [Caption, Value] : Rows) {
    if (Trim(Value).empty()) continue;
    EXPECT_NE(Pages[0].find(Caption), std::string::npos) << Caption;
    EXPECT_NE(Pages[0].find(FirstWord(Value)), std::string::npos) << Caption << ": " << FirstWord(Value);
  }

  // The remarks' words with umlauts, sharp s, euro sign or dash, each as printed somewhere.
  std::string All;
  for (const std::string& P : Pages) All += P + " ";
  if (!Doc->Vorbemerkungen.empty()) {
    EXPECT_NE(Pages[0].find("Vorbemerkungen"), std::string::npos);
  }
  const std::u16string Special = u"äöüÄÖÜß€–";
  for (const TRichPara& P : Doc->Vorbemerkungen) {
    const std::string Text = Printed(P.PlainText());
    std::size_t Start = 0;
    while (Start < Text.size()) {
      std::size_t End = Text.find(' ', Start);
      if (End == std::string::npos) End = Text.size();
      const std::string Word = Text.substr(Start, End - Start);
      Start = End + 1;
      const std::u16string W16 = Utf8ToUtf16(Word);
      if (W16.size() <= 30 && W16.find_first_of(Special) != std::u16string::npos) {
        EXPECT_NE(All.find(Word), std::string::npos) << Word;
      }
    }
  }
  EXPECT_EQ(WordsOutsideFrame(File), std::vector<std::string>{});
}

std::string TestName(const testing::TestParamInfo<std::string>& Info) {
  return AsTestName(Info.param.empty() ? "none" : Info.param) + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReportSamples, testing::ValuesIn(SampleFiles()), TestName);

} // namespace
