// Every public sample file converts: a file that loads gives, in both modes, a PDF that qpdf
// checks without a warning; a file that does not load is refused with one of the two texts of
// the format detection (every GAEB 90 file with its own) or, holding no bill, with the text that
// says so. One test per file, so CTest runs them side by side.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestTools.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

const fs::path Samples = QUENDAL_SAMPLES;

// The sample files, or one empty entry when the folder is absent, so that the test says why it
// has nothing to convert.
std::vector<fs::path> SampleFiles() {
  std::vector<fs::path> Files;
  std::error_code Ec;
  for (const auto& E : fs::recursive_directory_iterator(Samples, Ec))
    if (E.is_regular_file() && E.path().filename() != "README.md") Files.push_back(E.path());
  std::sort(Files.begin(), Files.end());
  if (Files.empty()) Files.emplace_back();
  return Files;
}

// The refusal a sample is expected to get; empty for a bill that converts.
std::u16string ExpectedRefusal(const fs::path& File) {
  const std::string Ext = File.extension().string();
  if (Ext.size() == 4 && (Ext[1] == 'd' || Ext[1] == 'D') && Ext[2] == '8')
    return u"GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.";
  if (File.filename() == "invoice.x89")
    return u"Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89).";
  if (File.filename() == "supporting.x89b")
    return u"Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89B).";
  return {};
}

class SampleExport : public ::testing::TestWithParam<fs::path> {};

TEST_P(SampleExport, ConvertsOrIsRefused) {
  const fs::path& File = GetParam();
  if (File.empty()) GTEST_SKIP() << "sample folder " << Samples << " is absent";
  REQUIRE_TOOLS("qpdf");
  std::unique_ptr<TGaebDoc> Doc;
  try {
    Doc = OpenGaebFile(Utf8ToUtf16(File.string()));
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), ExpectedRefusal(File)) << E.what();
    return;
  }
  EXPECT_EQ(ExpectedRefusal(File), u"") << "not refused";
  TTempDir T;
  for (const bool Form : {false, true}) {
    const fs::path Pdf = T / (Form ? "form.pdf" : "plain.pdf");
    ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), Utf8ToUtf16(File.filename().string()), Form);
    std::string Out;
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(Pdf), Out), 0) << Out;
    EXPECT_EQ(Out.find("WARNING"), std::string::npos) << Out;
  }
}

// A test name of letters, digits and underscores from the file's folder and name.
std::string NameOf(const ::testing::TestParamInfo<fs::path>& Info) {
  if (Info.param.empty()) return "NoSamples";
  std::string N = Info.param.parent_path().filename().string() + "_" + Info.param.filename().string();
  for (char& C : N)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return N;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleExport, ::testing::ValuesIn(SampleFiles()), NameOf);

} // namespace
