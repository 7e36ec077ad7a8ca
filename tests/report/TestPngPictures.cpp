// Pictures beyond the document's pixel bound, as a reader of the PDF sees them: a bill whose
// picture of about 3 KB declares 25 million pixels shows the placeholder in its place, for
// each copy, while its small picture is drawn.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LayoutTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;

namespace {

std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t N = 0;
  for (std::size_t P = Text.find(Part); P != std::string::npos; P = Text.find(Part, P + 1)) ++N;
  return N;
}

} // namespace

TEST(PngPictures, PicturesBeyondTheBoundShowThePlaceholder) {
  REQUIRE_TOOLS("qpdf pdftotext pdfimages");
  const std::filesystem::path Bill = std::filesystem::path(QUENDAL_TEST_DATA) / "png" / "bound.p83";
  TTempDir Dir;
  const auto File = Dir / "bound.pdf";
  auto Doc = OpenGaebFile(Utf8ToUtf16(Bill.string()));
  ASSERT_NO_THROW(ExportPdf(*Doc, Utf8ToUtf16(File.string()), u"bound.p83", false));
  EXPECT_EQ(QpdfProblems(File), "");
  const std::string Text = PdfToText(File);
  EXPECT_EQ(Count(Text, "[Grafik nicht darstellbar]"), 2u);
  // In reading order: the first position's picture is drawn, the other two are not.
  const std::size_t Second = Text.find("Bild 2:");
  ASSERT_NE(Second, std::string::npos);
  EXPECT_EQ(Text.find("[Grafik nicht darstellbar]"), Text.find("[Grafik nicht darstellbar]", Second));
  std::string Images;
  ASSERT_EQ(RunCommand("pdfimages -list " + Quote(File), Images, false), 0);
  const std::vector<std::string> Rows = SplitLines(Images);  // two heading lines, then one per image
  ASSERT_EQ(Rows.size(), 3u) << Images;
  const std::vector<std::string> Cells = detail::Words(Rows[2]);
  ASSERT_GE(Cells.size(), 5u);
  EXPECT_EQ(Cells[3] + " x " + Cells[4], "2 x 2");
}
