// Pictures that cannot be used, as a reader of the PDF sees them: a bill whose picture of about
// 3 KB declares 25 million pixels shows the placeholder in its place, for each copy, while its
// small picture is drawn; so do pictures that break the PNG format's rules. And every
// placeholder is named, where it stands, in the one warning after the export.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LayoutTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "pdf/PngTestUtil.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;

namespace {

std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t N = 0;
  for (std::size_t P = Text.find(Part); P != std::string::npos; P = Text.find(Part, P + 1)) ++N;
  return N;
}

const std::filesystem::path PngDir = std::filesystem::path(QUENDAL_TEST_DATA) / "png";

// Exports the bill into File; what the export noticed.
TExportNotes ExportBill(const std::filesystem::path& Bill, const std::filesystem::path& File) {
  auto Doc = OpenGaebFile(Utf8ToUtf16(Bill.string()));
  TExportNotes Notes;
  EXPECT_NO_THROW(ExportPdf(*Doc, Utf8ToUtf16(File.string()),
                            Utf8ToUtf16(Bill.filename().string()), false, Notes));
  return Notes;
}

// A GAEB 2000 bill with one position per picture, numbered from 1, each picture in the long
// text of its position as RTF holds it.
std::string PictureBill(const std::vector<Bytes>& Pictures) {
  static const char Hex[] = "0123456789abcdef";
  std::string Bill = "#begin[GAEB]\n#begin[PrjInfo]\n[Name]Bilder[end]\n#end[PrjInfo]\n"
                     "#begin[Vergabe]\n[DP]83[end]\n#begin[LV]\n#begin[LVInfo]\n"
                     "#begin[LVGlied]\n[Typ]Position[end]\n[Laenge]4[end]\n#end[LVGlied]\n"
                     "#end[LVInfo]\n";
  for (std::size_t I = 0; I < Pictures.size(); ++I) {
    const std::string N = std::to_string(I + 1);
    Bill += "#begin[Position]\n[OZ]" + std::string(4 - N.size(), ' ') + N +
            "[end]\n[Menge]1,000[end]\n[ME]St[end]\n#begin[Beschreibung]\n[Kurztext]Bild " + N +
            "[end]\n[Langtext]{\\rtf1\\ansi Bild " + N +
            ":\\par {\\pict\\pngblip\\picwgoal1200\\pichgoal600\n";
    for (std::size_t K = 0; K < Pictures[I].size(); ++K) {
      Bill += Hex[Pictures[I][K] >> 4];
      Bill += Hex[Pictures[I][K] & 15];
      if (K % 64 == 63) Bill += '\n';
    }
    Bill += "}}[end]\n#end[Beschreibung]\n#end[Position]\n";
  }
  return Bill + "#end[LV]\n#end[Vergabe]\n#end[GAEB]\n";
}

} // namespace

TEST(PngPictures, PicturesBeyondTheBoundShowThePlaceholder) {
  REQUIRE_TOOLS("qpdf pdftotext pdfimages");
  TTempDir Dir;
  const auto File = Dir / "bound.pdf";
  const TExportNotes Notes = ExportBill(PngDir / "bound.p83", File);
  EXPECT_EQ(Notes.LostPictures,
            (std::vector<std::u16string>{u"Position 0002 (Seite 1)", u"Position 0003 (Seite 1)"}));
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

// Pictures that cannot be used in the preliminary remarks, in a note and in a position (a
// damaged PNG, a broken JPEG, a PNG that declares 100 million pixels in 12 KB), over several
// pages: each is named with its page, in reading order, and each named page shows the
// placeholder where pdftotext reads it.
TEST(PngPictures, PlaceholdersAreNamedWithTheirPage) {
  REQUIRE_TOOLS("pdftotext");
  TTempDir Dir;
  const auto File = Dir / "lost.pdf";
  const TExportNotes Notes = ExportBill(PngDir / "lost-pictures.p83", File);
  ASSERT_EQ(Notes.LostPictures,
            (std::vector<std::u16string>{u"Vorbemerkungen (Seite 1)", u"Hinweis (Seite 2)",
                                         u"Position 01.0020 (Seite 3)"}));
  EXPECT_EQ(Count(PdfToText(File), "[Grafik nicht darstellbar]"), Notes.LostPictures.size());
  const char* Owners[] = {"Vorbemerkungen", "Hinweis zum Detail", "01.0020"};
  for (std::size_t I = 0; I < Notes.LostPictures.size(); ++I) {
    const std::string Note = Utf16ToUtf8(Notes.LostPictures[I]);
    const std::string Page = Note.substr(Note.find("Seite ") + 6, 1);
    const std::string Text = PdfToText(File, "-f " + Page + " -l " + Page);
    EXPECT_NE(Text.find("[Grafik nicht darstellbar]"), std::string::npos) << Note;
    EXPECT_NE(Text.find(Owners[I]), std::string::npos) << Note;
  }
}

// Every picture of the PNG corpus that breaks the format's rules, each in a position of its own
// after a sound picture: each prints as the placeholder and is named in the warning, and only
// the sound picture is drawn.
TEST(PngPictures, PicturesThatBreakTheFormatShowThePlaceholder) {
  REQUIRE_TOOLS("pdftotext pdfimages");
  const std::vector<std::string> Refused = RefusedCorpusPictures();
  ASSERT_GE(Refused.size(), 40u);
  std::vector<Bytes> Pictures = {ReadBytes(PngDir / "ct3_d4_33x17.png")};
  std::vector<std::u16string> Named;
  for (const std::string& Name : Refused) {
    Pictures.push_back(ReadBytes(PngDir / (Name + ".png")));
    const std::string N = std::to_string(Pictures.size());
    Named.push_back(Utf8ToUtf16("Position " + std::string(4 - N.size(), '0') + N + " (Seite "));
  }
  TTempDir Dir;
  const auto Bill = Dir / "format.p83";
  std::ofstream(Bill, std::ios::binary) << PictureBill(Pictures);
  const auto File = Dir / "format.pdf";
  const TExportNotes Notes = ExportBill(Bill, File);
  ASSERT_EQ(Notes.LostPictures.size(), Refused.size());
  for (std::size_t I = 0; I < Refused.size(); ++I)
    EXPECT_EQ(Notes.LostPictures[I].substr(0, Named[I].size()), Named[I]) << Refused[I];
  EXPECT_EQ(Count(PdfToText(File), "[Grafik nicht darstellbar]"), Refused.size());
  std::string Images;
  ASSERT_EQ(RunCommand("pdfimages -list " + Quote(File), Images, false), 0);
  EXPECT_EQ(SplitLines(Images).size(), 3u) << Images;  // two heading lines and the sound picture
}

TEST(PngPictures, OneWarningNamesThePlaceholders) {
  auto Places = [](int N) {
    TExportNotes Notes;
    for (int I = 1; I <= N; ++I)
      Notes.LostPictures.push_back(u"Position 0" + Utf8ToUtf16(std::to_string(I)) + u" (Seite " +
                                   Utf8ToUtf16(std::to_string(I)) + u")");
    return Notes;
  };
  const std::u16string Lead = u" im PDF als \u201E[Grafik nicht darstellbar]\u201C: ";
  EXPECT_EQ(LostPicturesWarning(Places(0)), u"");
  EXPECT_EQ(LostPicturesStatus(Places(0)), u"");
  EXPECT_EQ(LostPicturesWarning(Places(1)),
            u"1 Grafik konnte nicht dargestellt werden und steht" + Lead + u"Position 01 (Seite 1).");
  EXPECT_EQ(LostPicturesStatus(Places(1)), u"1 Grafik nicht darstellbar: Position 01 (Seite 1)");
  EXPECT_EQ(LostPicturesWarning(Places(2)),
            u"2 Grafiken konnten nicht dargestellt werden und stehen" + Lead +
                u"Position 01 (Seite 1), Position 02 (Seite 2).");
  EXPECT_EQ(LostPicturesStatus(Places(2)),
            u"2 Grafiken nicht darstellbar: Position 01 (Seite 1), Position 02 (Seite 2)");
  // The warning names every place; shortened, and in the status line, ten stand for the rest,
  // and the list holds them all, one a line.
  const std::u16string Whole = LostPicturesWarning(Places(12));
  EXPECT_EQ(Whole.substr(0, 3), u"12 ");
  EXPECT_NE(Whole.find(u"Position 010 (Seite 10), Position 011 (Seite 11), Position 012 (Seite 12)."),
            std::u16string::npos);
  EXPECT_EQ(Whole.find(u"weitere"), std::u16string::npos);
  for (const std::u16string& Many : {LostPicturesWarning(Places(12), 10), LostPicturesStatus(Places(12))}) {
    EXPECT_EQ(Many.substr(0, 3), u"12 ");
    EXPECT_NE(Many.find(u"Position 010 (Seite 10) und 2 weitere"), std::u16string::npos);
    EXPECT_EQ(Many.find(u"Position 011"), std::u16string::npos);
  }
  EXPECT_EQ(LostPicturesWarning(Places(10), 10), LostPicturesWarning(Places(10)));
  EXPECT_EQ(LostPicturesList(Places(0)), u"");
  EXPECT_EQ(LostPicturesList(Places(3)), u"Position 01 (Seite 1)\nPosition 02 (Seite 2)\nPosition 03 (Seite 3)");
}
