/*
 * Feeds text runs, pictures, soft breaks and paragraph ends into a TRichBuilder and compares the
 * built paragraphs with expected strings, each paragraph flattened by Dump into one line. Further
 * tests check ParasToPlainText and AppendParas on paragraph lists built by hand. Every test and
 * every table case makes its own builder, so no state carries from one to the next.
 */
#include <gtest/gtest.h>

#include "gaeb/GaebModel.h"

using namespace quendal;

namespace {

const TRunStyle Plain{};
// Bold carries rsBold, which Dump prints as style bits 1; Plain prints as 0.
const TRunStyle Bold{rsBold};

// Only the identity of these bytes matters: the picture tests compare them back unchanged after
// Build.
std::vector<std::uint8_t> Pic() { return {0x89, 'P', 'N', 'G'}; }

// One line per paragraph: "IMG" for a picture, otherwise its runs as text/bits.
std::string Dump(const TRichParas& Paras) {
  std::string R;
  for (const auto& P : Paras) {
    if (P.IsImage()) {
      R += "IMG\n";
      continue;
    }
    for (const auto& Run : P.Runs) {
      R += "[";
      // Each UTF-16 unit is narrowed to one char, so the expected strings are only meaningful for
      // ASCII text.
      for (char16_t C : Run.Text) R += char(C);
      R += "/" + std::to_string(Run.Style.Bits()) + "]";
    }
    R += "\n";
  }
  return R;
}

} // namespace

TEST(RichBuilder, RunsMergeByStyle) {
  TRichBuilder B;
  B.AddText(u"a", Bold);
  B.AddText(u"b", Bold);
  B.AddText(u"", Plain);
  B.AddText(u"c", Plain);
  B.AddText(u"d", Plain);
  // Adjacent runs of equal style merge: a and b become [ab/1]. The empty plain text adds no run,
  // so c and d still merge into [cd/0].
  EXPECT_EQ(Dump(B.Build()), "[ab/1][cd/0]\n");
}

TEST(RichBuilder, PicturesAndParagraphEnds) {
  struct Case {
    const char* Name;
    // A plain function pointer, so the feed lambdas in the table must not capture anything.
    void (*Feed)(TRichBuilder&);
    const char* Expected;
  } Cases[] = {
      {"end after picture absorbed, empty text does not interfere",
       [](TRichBuilder& B) {
         B.AddText(u"x", Plain);
         B.EndPara();
         B.AddImage(ikPng, Pic(), 10, 20);
         B.AddText(u"", Plain);
         B.EndPara();
         B.AddText(u"y", Plain);
       },
       "[x/0]\nIMG\n[y/0]\n"},
      {"second end after picture adds an empty line",
       [](TRichBuilder& B) {
         B.AddImage(ikPng, Pic(), 0, 0);
         B.EndPara();
         B.EndPara();
         B.AddText(u"t", Plain);
       },
       "IMG\n\n[t/0]\n"},
      {"text between picture and end forms its own paragraph",
       [](TRichBuilder& B) {
         B.AddImage(ikJpeg, Pic(), 0, 0);
         B.AddText(u"t", Plain);
         B.EndPara();
       },
       "IMG\n[t/0]\n"},
      {"text picture text without ends",
       [](TRichBuilder& B) {
         B.AddText(u"a", Plain);
         B.AddImage(ikPng, Pic(), 0, 0);
         B.AddText(u"b", Plain);
       },
       "[a/0]\nIMG\n[b/0]\n"},
      {"only paragraph ends", [](TRichBuilder& B) { B.EndPara(); B.EndPara(); }, ""},
      {"nothing", [](TRichBuilder&) {}, ""},
      {"leading and trailing empty lines dropped, inner kept",
       [](TRichBuilder& B) {
         B.EndPara();
         B.AddText(u"  \t", Plain);
         B.EndPara();
         B.AddText(u"a", Plain);
         B.EndPara();
         B.EndPara();
         B.AddText(u"b", Plain);
         B.EndPara();
         B.AddText(u" ", Plain);
         B.EndPara();
         B.EndPara();
       },
       "[a/0]\n\n[b/0]\n"},
      {"soft break makes no empty line",
       [](TRichBuilder& B) {
         B.SoftBreak();
         B.AddText(u"a", Plain);
         B.SoftBreak();
         B.SoftBreak();
         B.AddText(u"b", Plain);
       },
       "[a/0]\n[b/0]\n"},
      {"picture first and last kept",
       [](TRichBuilder& B) {
         B.EndPara();
         B.AddImage(ikPng, Pic(), 0, 0);
         B.EndPara();
         B.AddText(u"m", Plain);
         B.EndPara();
         B.AddImage(ikPng, Pic(), 0, 0);
       },
       "IMG\n[m/0]\nIMG\n"},
  };
  // A fresh builder per case keeps one case's pending text or picture out of the next.
  for (const auto& C : Cases) {
    TRichBuilder B;
    C.Feed(B);
    EXPECT_EQ(Dump(B.Build()), C.Expected) << C.Name;
  }
}

TEST(RichBuilder, PictureKeepsItsDataAndSize) {
  TRichBuilder B;
  B.AddImage(ikJpeg, Pic(), 12.5f, 7.25f);
  auto P = B.Build();
  ASSERT_EQ(P.size(), 1u);
  EXPECT_EQ(P[0].ImgKind, ikJpeg);
  EXPECT_EQ(P[0].ImgData, Pic());
  EXPECT_EQ(P[0].ImgW, 12.5f);
  EXPECT_EQ(P[0].ImgH, 7.25f);
  // A picture paragraph carries no runs, which Dump's IsImage branch relies on.
  EXPECT_TRUE(P[0].Runs.empty());
}

TEST(RichBuilder, ParasToPlainText) {
  TRichParas Paras(3);
  Paras[0].Runs = {MakeRun(u" Hallo ", {})};
  Paras[2].Runs = {MakeRun(u"Welt\tund", {}), MakeRun(u"  \u00A0mehr", Bold)};
  // Leading and trailing blanks go, the tab and the blanks between words collapse to one space
  // each, and the empty middle paragraph adds nothing. The no-break space U+00A0 is kept rather
  // than collapsed.
  EXPECT_EQ(ParasToPlainText(Paras), u"Hallo Welt und \u00A0mehr");
  EXPECT_EQ(ParasToPlainText({}), u"");
  TRichParas Pics(2);
  Pics[0].ImgKind = Pics[1].ImgKind = ikPng;
  // Paragraphs marked as pictures add no text, so two of them give an empty string.
  EXPECT_EQ(ParasToPlainText(Pics), u"");
  TRichParas Many(1);
  Many[0].Runs = {MakeRun(u"a     \t  b", {})};
  EXPECT_EQ(ParasToPlainText(Many), u"a b");
}

TEST(RichBuilder, AppendParas) {
  TRichParas Target, Block(2), One(1);
  Block[0].Runs = {MakeRun(u"a", {})};
  Block[1].Runs = {MakeRun(u"b", {})};
  One[0].Runs = {MakeRun(u"x", {})};
  AppendParas(Target, Block);
  EXPECT_EQ(Dump(Target), "[a/0]\n[b/0]\n");
  AppendParas(Target, {});
  EXPECT_EQ(Target.size(), 2u);
  AppendParas(One, Block);
  // Appending an empty list leaves the size at 2. Appending to a non-empty target puts one empty
  // paragraph before the new block.
  EXPECT_EQ(Dump(One), "[x/0]\n\n[a/0]\n[b/0]\n");
}
