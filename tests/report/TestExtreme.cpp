// Bad or extreme content never breaks the layout: every such bill gives a PDF that qpdf accepts
// without a warning, with nothing outside the printable area and its content readable.

#include <gtest/gtest.h>

#include <functional>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// An area holding a position with a quantity and a note, the three carrying Text in their
// short texts and Long as their long texts; the remarks get Long too.
void BillAround(TGaebDoc& D, const std::u16string& Text, const TRichParas& Long) {
  D.Vorbemerkungen = Long;
  TGaebItem& Area = Add(D, gkBereich, u"1", Text);
  SetQty(Add(Area, gkPosition, u"1.1", Text), 1, u"St").Langtext = Long;
  Add(Area, gkHinweis, u"", Text).Langtext = Long;
}

std::u16string Digits(int Times) {
  std::u16string R;
  for (int I = 0; I < Times; ++I) R += u"0123456789";
  return R;
}

// Text as a reader finds it: without any white space.
std::string Squeezed(const std::string& S) {
  std::string R;
  for (char C : S)
    if (C != ' ' && C != '\n' && C != '\f') R += C;
  return R;
}

std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t N = 0;
  for (std::size_t P = Text.find(Part); P != std::string::npos; P = Text.find(Part, P + 1)) ++N;
  return N;
}

struct TCase {
  const char* Name;
  std::function<void(TGaebDoc&)> Fill;
  std::function<void(const std::string& Squeezed)> Check;  // on the file's text
  int Pictures = 0;                                        // drawn on the pages
};

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> All = {
      // Cut into lines of the column's width everywhere: project block, headings, texts. A
      // line break splits at most one "0123456789" of the remarks and the long text (89 digits
      // a line, 57 lines each).
      {"word of 5,000 characters",
       [](TGaebDoc& D) {
         D.PrjBez = Digits(500);
         BillAround(D, Digits(500), {Para(Digits(500))});
       },
       [](const std::string& S) { EXPECT_GE(Count(S, "0123456789"), 2u * (500 - 57)); }},
      // Thirteen tabs fill a line (the stop after 432 lies beyond 450).
      {"10,000 tabs",
       [](TGaebDoc& D) {
         const std::u16string Tabs = std::u16string(10000, u'\t') + u"Ende";
         D.ProgSystem = Tabs;
         BillAround(D, Tabs, {Para(Tabs)});
       },
       [](const std::string& S) { EXPECT_GE(Count(S, "Ende"), 5u); }},
      {"picture of 1 x 20,000 pixels",
       [](TGaebDoc& D) { BillAround(D, u"Bild", {Para(u"davor"), PicturePara(ikPng, GreyPng(1, 20000)), Para(u"danach")}); },
       [](const std::string& S) {
         EXPECT_EQ(Count(S, "davor"), 3u);
         EXPECT_EQ(Count(S, "danach"), 3u);
       },
       3},
      {"picture the writer refuses",
       [](TGaebDoc& D) {
         Bytes Broken = GreyPng(40, 30);
         Broken[Broken.size() / 2] ^= 0xFF;
         BillAround(D, u"Bild", {PicturePara(ikPng, Broken), PicturePara(ikJpeg, {0xFF, 0xD8})});
       },
       [](const std::string& S) { EXPECT_EQ(Count(S, "[Grafiknichtdarstellbar]"), 6u); }},
      {"empty bill", [](TGaebDoc&) {},
       [](const std::string& S) {
         EXPECT_EQ(Count(S, "Zusammenstellung"), 1u);
         EXPECT_EQ(Count(S, "Seite2von2"), 1u);
       }},
      {"every text empty",
       [](TGaebDoc& D) {
         D.AGAdresse = {u"", u""};
         BillAround(D, u"", {Para(u""), Para({})});
         for (auto& Item : D.Items) Item->OZ.clear();
         for (auto& Item : D.Items[0]->Children) {
           Item->OZ.clear();
           Item->HasMenge = false;
           Item->ME.clear();
         }
         Add(D, gkPosition, u"", u"");
         Add(D, gkHinweis, u"", u"");
         Add(D, gkBereich, u"", u"");
       },
       [](const std::string& S) { EXPECT_EQ(Count(S, "Vorbemerkungen"), 1u); }},
      {"remarks of 2,000 paragraphs",
       [](TGaebDoc& D) {
         for (int I = 1; I <= 2000; ++I)
           D.Vorbemerkungen.push_back(Para(u"Absatz " + Utf8ToUtf16(std::to_string(I)) + u" ende"));
       },
       [](const std::string& S) {
         EXPECT_EQ(Count(S, "Absatz1ende"), 1u);
         EXPECT_EQ(Count(S, "Absatz2000ende"), 1u);
         EXPECT_EQ(Count(S, "ende"), 2000u);
       }},
  };
  return All;
}

class ReportExtreme : public testing::TestWithParam<std::size_t> {};

TEST_P(ReportExtreme, ValidPdfForBadContent) {
  REQUIRE_TOOLS("qpdf pdftotext pdfimages");
  const TCase& C = Cases()[GetParam()];
  TTempDir Dir;
  for (const bool Form : {false, true}) {
    SCOPED_TRACE(std::string(C.Name) + (Form ? ", form" : ""));
    TGaebDoc Doc;
    C.Fill(Doc);
    const auto File = Dir / "extreme.pdf";
    ASSERT_NO_THROW(ExportPdf(Doc, Utf8ToUtf16(File.string()), u"extreme.x83", Form));
    EXPECT_EQ(QpdfProblems(File), "");
    EXPECT_EQ(WordsOutsideFrame(File), std::vector<std::string>{});
    C.Check(Squeezed(PdfToText(File)));
    std::string Images;
    ASSERT_EQ(RunCommand("pdfimages -list " + Quote(File), Images, false), 0);
    EXPECT_EQ(static_cast<int>(SplitLines(Images).size()) - 2, C.Pictures);
  }
}

INSTANTIATE_TEST_SUITE_P(Content, ReportExtreme, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& Info) {
                           return AsTestName(Cases()[Info.param].Name);
                         });

} // namespace
