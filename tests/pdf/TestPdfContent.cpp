#include <gtest/gtest.h>

#include <stdexcept>

#include "pdf/PdfWriter.h"

using namespace quendal;

namespace {

const std::string& Content(const TPdfDocument& D, int Page = 0) { return D.Page(Page).Content; }

} // namespace

TEST(PdfContent, WorkedExampleAndUnderline) {
  TPdfDocument D;
  D.TextOut(100, 200, u"abc ", pfRegular, 9, 0, true);
  EXPECT_EQ(Content(D), "BT /F1 9 Tf 100 641.89 Td (abc ) Tj ET\n"
                        "0 G 0.45 w 100 640.72 m 114.508 640.72 l S 0 G\n");
  // Trailing blanks and control characters are not underlined.
  TPdfDocument E;
  E.TextOut(100, 200, u"abc \t ", pfRegular, 9, 0.5f, true);
  EXPECT_EQ(Content(E), "0.5 g\nBT /F1 9 Tf 100 641.89 Td (abc \\011 ) Tj ET\n0 g\n"
                        "0.5 G 0.45 w 100 640.72 m 114.508 640.72 l S 0 G\n");
}

TEST(PdfContent, TextOutGrayAndFonts) {
  struct Case {
    float Gray;
    TPdfFont Font;
    const char* Want;
  } Cases[] = {
      {0, pfBold, "BT /F2 9 Tf 45 811.89 Td (Seite) Tj ET\n"},
      {-0.3f, pfItalic, "BT /F3 9 Tf 45 811.89 Td (Seite) Tj ET\n"},
      {0.4f, pfBoldItalic, "0.4 g\nBT /F4 9 Tf 45 811.89 Td (Seite) Tj ET\n0 g\n"},
  };
  for (const auto& C : Cases) {
    TPdfDocument D;
    D.TextOut(45, 30, u"Seite", C.Font, 9, C.Gray, false);
    EXPECT_EQ(Content(D), C.Want);
  }
  TPdfDocument D;
  D.AddPage();
  D.TextOut(45, 30, u"", pfRegular, 9, 0.4f, true);
  EXPECT_EQ(Content(D), "");
}

TEST(PdfContent, Escaping) {
  EXPECT_EQ(PdfEscape(u"Maß (m²)"), "Ma\\337 \\(m\\262\\)");
  EXPECT_EQ(PdfEscape(u"a\\b"), "a\\\\b");
  EXPECT_EQ(PdfEscape(u"€ – … ä"), "\\200 \\226 \\205 \\344");
  // Delete prints as a blank, a character beyond the plane as one "?".
  EXPECT_EQ(PdfEscape(u"\x01\x1F~\x7F\u00FF"), "\\001\\037~ \\377");
  EXPECT_EQ(PdfEscape(u"\u0436\U0001F600"), "??");
  // Text strings outside the content: as above unless a byte would be misread as
  // PDFDocEncoding or a character has none, then UTF-16BE of the characters themselves.
  EXPECT_EQ(PdfTextString(u"Stra\u00DFe (1) \\"), "Stra\\337e \\(1\\) \\\\");
  EXPECT_EQ(PdfTextString(u"A\u2013\u20AC"), "\\376\\377\\000A \\023 \\254");
  EXPECT_EQ(PdfTextString(u"(\u00A0\u03B1"), "\\376\\377\\000\\(\\000\\240\\003\\261");
  TPdfDocument D;
  D.TextOut(10, 10, u"(x)", pfRegular, 8, 0, false);
  EXPECT_EQ(Content(D), "BT /F1 8 Tf 10 831.89 Td (\\(x\\)) Tj ET\n");
}

TEST(PdfContent, RulesRectsAlignedTextAndImages) {
  TPdfDocument D;
  D.FillRect(41, 100, 513, 20, 0.9f);
  D.Line(45, 801.89f, 550, 801.89f, 0.3f, 0);
  D.TextRight(550, 30, u"abc", pfRegular, 9, 0);
  D.TextCenter(100, 30, u"abc", pfBold, 9, 0);
  D.DrawImage(0, 45, 100, 120.5f, 60);
  EXPECT_EQ(Content(D), "0.9 g 41 721.89 513 20 re f 0 g\n"
                        "0 G 0.3 w 45 40 m 550 40 l S 0 G\n"
                        "BT /F1 9 Tf 535.492 811.89 Td (abc) Tj ET\n"
                        "BT /F2 9 Tf 92.246 811.89 Td (abc) Tj ET\n"  // 92.2464981

                        "q 120.5 0 0 60 45 681.89 cm /Im0 Do Q\n");
  // Numbers are not checked: negative and reversed values go out as they are.
  TPdfDocument E;
  E.FillRect(-5, 900, -10, -2.5f, 0);
  EXPECT_EQ(Content(E), "0 g -5 -55.61 -10 -2.5 re f 0 g\n");
}

TEST(PdfContent, PagesAndImageLists) {
  TPdfDocument D;
  EXPECT_EQ(D.PageCount(), 0);
  D.DrawImage(1, 0, 0, 10, 10);  // creates page 0
  D.DrawImage(0, 0, 0, 10, 10);
  D.DrawImage(1, 5, 5, 10, 10);
  EXPECT_EQ(D.PageCount(), 1);
  EXPECT_EQ(D.AddPage(), 1);
  D.DrawImage(1, 0, 0, 10, 10);
  EXPECT_EQ(D.Page(0).Images, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(D.Page(1).Images, (std::vector<std::int32_t>{1}));

  // SelectPage: later drawing goes there; out of range raises and changes nothing.
  D.SelectPage(0);
  EXPECT_THROW(D.SelectPage(D.PageCount()), std::out_of_range);
  EXPECT_THROW(D.SelectPage(-1), std::out_of_range);
  D.TextOut(1, 1, u"x", pfRegular, 1, 0, false);
  EXPECT_NE(Content(D, 0).find("(x)"), std::string::npos);
  EXPECT_EQ(Content(D, 1).find("(x)"), std::string::npos);
  EXPECT_EQ(D.AddPage(), 2);  // and the new page is current
  D.Line(0, 0, 1, 1, 1, 0);
  EXPECT_EQ(Content(D, 2), "0 G 1 w 0 841.89 m 1 840.89 l S 0 G\n");
}

TEST(PdfContent, TextFields) {
  TPdfDocument D;
  TPdfField& F = D.AddTextField(u"EP_1", 380, 100, 75, 12.5f);  // creates page 0
  EXPECT_EQ(D.PageCount(), 1);
  EXPECT_EQ(F.Name, u"EP_1");
  EXPECT_EQ(F.Page, 0);
  EXPECT_EQ(F.FontSize, 9);
  EXPECT_EQ(F.X, 380);
  EXPECT_EQ(F.H, 12.5f);
  EXPECT_FALSE(F.ReadOnly || F.Background);
  EXPECT_EQ(F.Align, 0);
  EXPECT_TRUE(F.Value.empty() && F.Calc.empty() && F.Format.empty() && F.Keystroke.empty());
  EXPECT_EQ(Content(D), "");  // a field draws nothing
  D.AddPage();
  D.AddPage();
  D.SelectPage(1);
  EXPECT_EQ(D.AddTextField(u"GP_1", 0, 0, 1, 1).Page, 1);
  EXPECT_EQ(D.FieldCount(), 2);
  EXPECT_EQ(D.Field(0).Name, u"EP_1");
}
