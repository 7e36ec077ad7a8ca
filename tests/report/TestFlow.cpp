// Text flow: how texts and rich paragraphs become layout lines (line kinds, heights, segment
// positions and texts, the ordinal-number hand-over, picture sizes).
//
// Widths are the Helvetica advance widths in 1/1000 of the font size: "c" is 500 (5 pt at
// size 10), so runs of "c" give round positions; a blank is 278, "A" 667, "i" 222; in bold "c" is
// 556, "F" 611, "e" 556, "t" 333.

#include <gtest/gtest.h>

#include "LayoutTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

std::u16string Cs(std::size_t N) { return std::u16string(N, u'c'); }
std::string C8(std::size_t N) { return std::string(N, 'c'); }

TEST(ReportFlow, WrapsRunsIntoSegmentsAndLines) {
  struct TCase {
    const char* Name;
    std::vector<TRun> Runs;
    float MaxW;
    float Size;
    std::vector<std::string> Want;
  };
  const TCase Cases[] = {
      // Every wrap ends with a line, so an empty paragraph keeps its height: 1.28 x size.
      {"empty text", {{u"", Plain}}, 450, 9, {"text 11.52"}},
      {"paragraph without runs", {}, 450, 9, {"text 11.52"}},
      {"empty text at 10.5", {{u"", Plain}}, 450, 10.5f, {"text 13.44"}},
      // Tab stops every 36 pt from the text's left edge (x 100), the next one strictly right.
      {"tab at 0 goes on at 36", {{u"\tA", Plain}}, 450, 10, {"text 12.8 136 'A'"}},
      {"tab at 36 goes on at 72", {{u"\t\tA", Plain}}, 450, 10, {"text 12.8 172 'A'"}},
      {"tab at 40 goes on at 72", {{u"cccccccc\tA", Plain}}, 450, 10,
       {"text 12.8 100 'cccccccc' | 172 'A'"}},
      {"tab at 430 goes on at 432", {{Cs(86) + u"\tA", Plain}}, 450, 10,
       {"text 12.8 100 '" + C8(86) + "' | 532 'A'"}},
      {"tab at 440 (stop 468) breaks the line", {{Cs(88) + u"\tA", Plain}}, 450, 10,
       {"text 12.8 100 '" + C8(88) + "'", "text 12.8 100 'A'"}},
      {"two words with two blanks are one segment", {{u"ab  cd", Plain}}, 450, 9,
       {"text 11.52 100 'ab  cd'"}},
      {"runs of one style join", {{u"ab", Plain}, {u" cd", Plain}}, 450, 9,
       {"text 11.52 100 'ab cd'"}},
      // "Fett" bold = 611 + 556 + 333 + 333 = 1833 -> 16.497 at 9.
      {"bold word then regular, blank included", {{u"Fett", Bold}, {u" normal", Plain}}, 450, 9,
       {"text 11.52 100 b'Fett' | 116.497 ' normal'"}},
      // "ab " = 556 + 556 + 278 = 1390 -> 12.51 at 9.
      {"underline is a segment of its own", {{u"ab ", Plain}, {u"cd", Underlined}}, 450, 9,
       {"text 11.52 100 'ab ' | 112.51 u'cd'"}},
      {"only blank and tab part words", {{u"a\u00A0b", Plain}}, 450, 9,
       {"text 11.52 100 'a\xC2\xA0" "b'"}},
      // Two blanks = 556 -> 5.004 at 9.
      {"blanks before the first word indent it", {{u"  Wort", Plain}}, 450, 9,
       {"text 11.52 105.004 'Wort'"}},
      // cc ends at 10, the first tab goes to 36, the second (stop 72) breaks the line; the
      // blanks then stand at the start of a continuation line.
      {"blanks at the start of a continuation line are dropped", {{u"cc\t\t  A", Plain}}, 50, 10,
       {"text 12.8 100 'cc'", "text 12.8 100 'A'"}},
      // Nine c end at 45; two blanks (5.56) would pass 50 and go; "i" (2.22) still fits.
      {"blanks past the edge go, a narrow word follows without them", {{u"ccccccccc  i", Plain}},
       50, 10, {"text 12.8 100 'ccccccccci'"}},
      {"a word that does not fit moves on", {{u"cccccccccc i", Plain}}, 50, 10,
       {"text 12.8 100 'cccccccccc'", "text 12.8 100 'i'"}},
      // "A " ends at 9.45; 22 c (110) are wider than 50: a new line, ten c per line, and the
      // last two stay with the rest of the text.
      {"a word wider than the line is cut by characters", {{u"A " + Cs(22) + u" B", Plain}}, 50,
       10,
       {"text 12.8 100 'A '", "text 12.8 100 '" + C8(10) + "'", "text 12.8 100 '" + C8(10) + "'",
        "text 12.8 100 'cc B'"}},
      {"a line gets one character even when it is wider", {{u"cc", Plain}}, 3, 10,
       {"text 12.8 100 'c'", "text 12.8 100 'c'"}},
      // "Fe" bold = 611 + 556 = 1167 -> 10.503 at 9.
      {"a word split between styles is two words", {{u"Fe", Bold}, {u"tt", Plain}}, 450, 9,
       {"text 11.52 100 b'Fe' | 110.503 'tt'"}},
      // ccc ends at 15; bold cc (11.12) does not fit behind it within 20.
      {"and the line may break between its parts", {{u"ccc", Plain}, {u"cc", Bold}}, 20, 10,
       {"text 12.8 100 'ccc'", "text 12.8 100 b'cc'"}},
      // A control character has no glyph: it prints as a blank, next to the blanks beside it.
      {"control characters print as blanks",
       {{u"gilt: \x1C" u"Fu\u00DFg\u00E4nger Zone\x1C. Dies", Plain}}, 450, 9,
       {"text 11.52 100 'gilt:  Fu\u00DFg\u00E4nger Zone . Dies'"}},
      // Ten c fill 50; the control character goes at the edge like a blank, and "i" moves on.
      {"and part words like blanks", {{u"cccccccccc\x1Ei", Plain}}, 50, 10,
       {"text 12.8 100 'cccccccccc'", "text 12.8 100 'i'"}},
      // Delete and the C1 controls too (the fonts would show a bullet or "?").
      {"delete and C1 controls print as blanks", {{u"A\x7F" u"B\u0085C\u009F" u"D", Plain}}, 450,
       9, {"text 11.52 100 'A B C D'"}},
      // Line and paragraph separator: the text goes on at the left edge, where blanks before
      // its first word indent it (two blanks = 5.56 at 10) as at a paragraph's start.
      {"a line or paragraph separator starts a new line",
       {{u"eins\u2028zwei\u2029  drei\u2028\u2028vier", Plain}}, 450, 10,
       {"text 12.8 100 'eins'", "text 12.8 100 'zwei'", "text 12.8 105.56 'drei'", "text 12.8",
        "text 12.8 100 'vier'"}},
      // Ten c fill 50 exactly: a zero-width space between them takes no room ("?" took 5.56).
      {"invisible characters take no room", {{Cs(5) + u"\u200B\uFEFF" + Cs(5), Plain}}, 50, 10,
       {"text 12.8 100 'ccccc\u200B\uFEFFccccc'"}},
      // An emoji prints one "?" (5.56 at 10), its two code units never apart.
      {"a character beyond the plane is one ? and never cut in two",
       {{u"\U0001F600\U0001F600", Plain}}, 3, 10, {"text 12.8 100 '?'", "text 12.8 100 '?'"}},
      // "Lódz" = 556 + 556 + 556 + 500 = 2168 -> 21.68 at 10 ("z" is narrower than "?").
      {"a letter outside the code page measures as its base letter",
       {{u"\u0141\u00F3d\u017A", Plain}, {u"x", Bold}}, 450, 10,
       {"text 12.8 100 '\u0141\u00F3d\u017A' | 121.68 b'x'"}},
      // "Tür" = 611 + 556 + 333 = 1500 -> 13.5 at 9 (u and a mark apart would be 2056).
      {"a letter and its mark are one character", {{u"Tu\u0308r", Plain}, {u"x", Bold}}, 450, 9,
       {"text 11.52 100 'T\u00FCr' | 113.5 b'x'"}},
      // "ü" is 5.56 at 10: one to a line of 10, never cut from its mark.
      {"and are never cut apart", {{u"u\u0308u\u0308u\u0308", Plain}}, 10, 10,
       {"text 12.8 100 '\u00FC'", "text 12.8 100 '\u00FC'", "text 12.8 100 '\u00FC'"}},
  };
  TGaebDoc Doc;
  TReport R(Doc, u"a.x83", false);
  for (const TCase& C : Cases) {
    std::u16string OZ;
    EXPECT_EQ(Show(TA::WrapRuns(R, C.Runs, OZ, 100, C.MaxW, C.Size)), C.Want) << C.Name;
  }
}

TEST(ReportFlow, OrdinalNumberGoesToTheFirstLineOnly) {
  TGaebDoc Doc;
  TReport R(Doc, u"a.x83", false);
  // Across two calls with the same variable, and over a wrapped text.
  std::u16string OZ = u"1.2";
  TLines Lines = TA::LayoutText(R, u"cccccccccc cc", Plain, OZ, 100, 50, 10);
  EXPECT_TRUE(OZ.empty());
  const TLines More = TA::LayoutParas(R, {Para(u"Langtext")}, OZ);
  Lines.insert(Lines.end(), More.begin(), More.end());
  EXPECT_EQ(Show(Lines), (std::vector<std::string>{"text 12.8 [1.2] 100 'cccccccccc'",
                                                   "text 12.8 100 'cc'",
                                                   "text 11.52 100 'Langtext'"}));

  // A picture that opens the text carries it; a refused picture becomes one italic line that
  // takes it when no line has yet.
  OZ = u"3";
  EXPECT_EQ(Show(TA::LayoutParas(R, {PicturePara(ikPng, GreyPng(40, 30)), Para(u"x")}, OZ)),
            (std::vector<std::string>{"image 28.5 [3] #0 100 30x22.5", "text 11.52 100 'x'"}));
  OZ = u"4";
  EXPECT_EQ(Show(TA::LayoutParas(R, {PicturePara(ikPng, {'n', 'o'}), Para(u"x")}, OZ)),
            (std::vector<std::string>{"text 11.52 [4] 100 i'[Grafik nicht darstellbar]'",
                                      "text 11.52 100 'x'"}));
  OZ = u"5";
  EXPECT_EQ(Show(TA::LayoutParas(R, {Para(u"x"), PicturePara(ikJpeg, {0xFF, 0xD8, 0xFF})}, OZ)),
            (std::vector<std::string>{"text 11.52 [5] 100 'x'",
                                      "text 11.52 100 i'[Grafik nicht darstellbar]'"}));
}

TEST(ReportFlow, PicturesKeepTheirProportionsWithinTheLimits) {
  struct TCase {
    const char* Name;
    Bytes Png;
    float ImgW, ImgH;  // as the file gives them, 0 when not given
    double WantW, WantH;
  };
  const TCase Cases[] = {
      // Without a size: 0.75 pt per pixel, then at most the width (450) ...
      {"800 x 600 px", GreyPng(800, 600), 0, 0, 450, 337.5},
      // ... and at most 533.9175 high (three quarters of 711.89): 300 x 900 becomes
      // 300 x 533.9175 / 900 wide.
      {"400 x 1200 px", GreyPng(400, 1200), 0, 0, 177.9725, 533.9175},
      {"1 x 20000 px", GreyPng(1, 20000), 0, 0, 0.75 * 533.9175 / 15000, 533.9175},
      {"40 x 30 px", GreyPng(40, 30), 0, 0, 30, 22.5},
      // One size missing: both from the pixels.
      {"200 pt wide, height 0", GreyPng(40, 30), 200, 0, 30, 22.5},
      {"width 0, 200 pt high", GreyPng(40, 30), 0, 200, 30, 22.5},
      // Given sizes win over the pixels' proportions.
      {"300 x 150 pt", GreyPng(40, 30), 300, 150, 300, 150},
      {"900 x 100 pt", GreyPng(40, 30), 900, 100, 450, 50},
      {"100 x 1000 pt", GreyPng(40, 30), 100, 1000, 53.39175, 533.9175},
      // Width first (450 x 600), then height: 450 x 533.9175 / 600.
      {"1800 x 2400 pt", GreyPng(40, 30), 1800, 2400, 400.438125, 533.9175},
  };
  for (const TCase& C : Cases) {
    TGaebDoc Doc;
    TReport R(Doc, u"a.x83", false);
    std::u16string OZ;
    const TLines L = TA::LayoutParas(R, {PicturePara(ikPng, C.Png, C.ImgW, C.ImgH)}, OZ, 100, 450, 9);
    ASSERT_EQ(L.size(), 1u) << C.Name;
    EXPECT_EQ(L[0].Kind, lkImage) << C.Name;
    EXPECT_EQ(L[0].Img, 0) << C.Name;
    EXPECT_EQ(L[0].ImgX, 100) << C.Name;
    EXPECT_NEAR(L[0].ImgW, C.WantW, 1e-3) << C.Name;
    EXPECT_NEAR(L[0].ImgH, C.WantH, 1e-3) << C.Name;
    // Three points above and below the picture.
    EXPECT_NEAR(L[0].H, C.WantH + 6, 1e-3) << C.Name;
    EXPECT_EQ(L[0].Size, 9) << C.Name;
  }
}

} // namespace
