#include <gtest/gtest.h>

#include "gaeb/GaebCodepage.h"
#include "pdf/FontWidths.h"
#include "pdf/PdfWriter.h"

using namespace quendal;

namespace {

// Width of the one character with Windows-1252 code B, in 1/1000 em.
float Units(std::uint8_t B, TPdfFont Font) {
  const char16_t C = Cp1252ByteToChar(B);
  return TPdfDocument::TextWidth(std::u16string(1, C), Font, 1000);
}

} // namespace

TEST(FontMetrics, TableRows) {
  struct Row {
    int From, To, Regular, Bold;
  } Rows[] = {
      {0x20, 0x20, 278, 278},   {0x30, 0x39, 556, 556},   {0x2C, 0x2C, 278, 278},
      {0x2E, 0x2E, 278, 278},   {0x3F, 0x3F, 556, 611},   {0x40, 0x40, 1015, 975},
      {0x41, 0x41, 667, 722},   {0x57, 0x57, 944, 944},   {0x61, 0x61, 556, 556},
      {0x69, 0x69, 222, 278},   {0x6D, 0x6D, 833, 889},   {0x85, 0x85, 1000, 1000},
      {0x96, 0x96, 556, 556},   {0x97, 0x97, 1000, 1000}, {0xB2, 0xB3, 333, 333},
      {0xB7, 0xB7, 278, 278},   {0xC4, 0xC4, 667, 722},   {0xD6, 0xD6, 778, 778},
      {0xDC, 0xDC, 722, 722},   {0xDF, 0xDF, 611, 611},   {0xE4, 0xE4, 556, 556},
      {0xF6, 0xF6, 556, 611},   {0xFC, 0xFC, 556, 611},
      // WinAnsiEncoding's own choices: straight apostrophe, grave accent, no-break space,
      // soft hyphen, the euro sign.
      {0x27, 0x27, 191, 238},   {0x60, 0x60, 333, 333},   {0xA0, 0xA0, 278, 278},
      {0xAD, 0xAD, 333, 333},   {0x80, 0x80, 556, 556},   {0x2D, 0x2D, 333, 333},
      // The curly quotes that the font files list at 0x27 and 0x60 live at 0x91 and 0x92.
      {0x91, 0x92, 222, 278},
  };
  for (const auto& R : Rows) {
    for (int B = R.From; B <= R.To; ++B) {
      EXPECT_EQ(Units(std::uint8_t(B), pfRegular), R.Regular) << std::hex << B;
      EXPECT_EQ(Units(std::uint8_t(B), pfBold), R.Bold) << std::hex << B;
      EXPECT_EQ(Units(std::uint8_t(B), pfItalic), R.Regular) << std::hex << B;
      EXPECT_EQ(Units(std::uint8_t(B), pfBoldItalic), R.Bold) << std::hex << B;
    }
  }
}

TEST(FontMetrics, CodesWithoutGlyph) {
  // No text reaches these codes: delete and the C1 controls print as a blank. The tables
  // still hold the width of the bullet that readers show there.
  for (int B : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(HelveticaWidths[B - 32], 556) << std::hex << B;
    EXPECT_EQ(HelveticaBoldWidths[B - 32], 556) << std::hex << B;
  }
  EXPECT_EQ(Units(0x7F, pfRegular), 278);
  EXPECT_EQ(Units(0x81, pfBold), 278);
  // A character outside Windows-1252 without a stand-in or base form measures as "?"; one
  // beyond the plane as one "?", not one per code unit.
  EXPECT_EQ(TPdfDocument::TextWidth(u"\u0436", pfRegular, 1000), 556);
  EXPECT_EQ(TPdfDocument::TextWidth(u"\u0436", pfBold, 1000), 611);
  EXPECT_EQ(TPdfDocument::TextWidth(u"\U0001F600", pfBold, 1000), 611);
}

TEST(FontMetrics, TextWidth) {
  EXPECT_EQ(TPdfDocument::TextWidth(u"", pfRegular, 9), 0);
  EXPECT_EQ(TPdfDocument::TextWidth(u"\t\r\n\t", pfBold, 9), 0);
  EXPECT_EQ(TPdfDocument::TextWidth(u"abc", pfRegular, 9), 14.508f);
  EXPECT_EQ(TPdfDocument::TextWidth(u"abc", pfBold, 9), 15.507f);
  EXPECT_EQ(TPdfDocument::TextWidth(u"abc", pfItalic, 9), 14.508f);
  EXPECT_EQ(TPdfDocument::TextWidth(u"abc", pfBoldItalic, 9), 15.507f);
  EXPECT_EQ(TPdfDocument::TextWidth(u"a\tb", pfRegular, 10), 11.12f);
  // "Maß: 12 m² – 3 €" mixes umlaut, superscript, dash and euro sign.
  const int Sum = 833 + 556 + 611 + 278 + 278 + 556 + 556 + 278 + 833 + 333 + 278 + 556 + 278 +
                  556 + 278 + 556;
  EXPECT_EQ(TPdfDocument::TextWidth(u"Maß: 12 m² – 3 €", pfRegular, 7.5f),
            static_cast<float>(Sum * 7.5 / 1000));
}

TEST(FontMetrics, FitText) {
  // Fits: unchanged, trailing blanks included.
  EXPECT_EQ(TPdfDocument::FitText(u"abc  ", pfRegular, 9, 100), u"abc  ");
  EXPECT_EQ(TPdfDocument::FitText(u"abc", pfRegular, 9, 14.508f), u"abc");
  // "Hello " + "…" is 3556 units, "Hello W" + "…" 4500: the blank goes, the ellipsis follows
  // the word.
  EXPECT_EQ(TPdfDocument::FitText(u"Hello World", pfRegular, 10, 40), u"Hello\u2026");
  EXPECT_EQ(TPdfDocument::FitText(u"Hello World", pfRegular, 10, 45), u"Hello W\u2026");
  // Bold measures with the bold table: "Hello" is wider there.
  EXPECT_EQ(TPdfDocument::FitText(u"Hello World", pfBold, 10, 34), u"Hell\u2026");
  // Narrower than the ellipsis alone.
  EXPECT_EQ(TPdfDocument::FitText(u"abc", pfRegular, 10, 5), u"\u2026");
  EXPECT_EQ(TPdfDocument::FitText(u"", pfRegular, 10, -1), u"\u2026");
  EXPECT_EQ(TPdfDocument::FitText(u"", pfRegular, 10, 0), u"");
  // Control characters at the cut are removed too.
  EXPECT_EQ(TPdfDocument::FitText(u"ab\t\tcdefgh", pfRegular, 10, 22), u"ab\u2026");
}

TEST(FontMetrics, FitTextResultFits) {
  const std::u16string S = u"Leistungsbeschreibung für Erdarbeiten, Baugrube ausheben – 1.200 m³";
  for (float W = 0; W < 400; W += 0.7f) {
    const std::u16string R = TPdfDocument::FitText(S, pfBold, 9, W);
    if (R == S) {
      EXPECT_LE(TPdfDocument::TextWidth(S, pfBold, 9), W);
      continue;
    }
    ASSERT_EQ(R.back(), u'\u2026');
    if (R.size() > 1) {
      EXPECT_LE(TPdfDocument::TextWidth(R, pfBold, 9), W) << W;
    }
    EXPECT_EQ(S.compare(0, R.size() - 1, R, 0, R.size() - 1), 0) << W;
  }
}
