// Signs that Windows-1252 lacks print as a faithful stand-in, are measured as printed, and
// read back as such by a real reader; signs without one still print as "?".

#include <gtest/gtest.h>

#include <string>

#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"
#include "pdf/StandIn.h"

using namespace quendal;
using namespace quendal::test;

namespace {

struct TStandInCase {
  char16_t C;
  const char16_t* Printed;  // the text a reader finds
};

const TStandInCase Cases[] = {
    {u'\u2264', u"<="},       {u'\u2265', u">="},     {u'\u2260', u"<>"},
    {u'\u2248', u"~"},        {u'\u2212', u"-"},      {u'\u2010', u"-"},
    {u'\u2011', u"-"},        {u'\u2205', u"\u00D8"}, {u'\u2300', u"\u00D8"},
    {u'\u03A9', u"Ohm"},      {u'\u2126', u"Ohm"},    {u'\u03BC', u"\u00B5"},
    {u'\u00B5', u"\u00B5"},   {u'\u2032', u"'"},      {u'\u2033', u"\""},
    {u'\u2192', u"->"},       {u'\u2190', u"<-"},     {u'\u2219', u"\u00B7"},
    {u'\u22C5', u"\u00B7"},   {u'\u2009', u" "},      {u'\u202F', u" "},
    {u'\u2A7D', u"<="},       {u'\u2A7E', u">="},
    {u'\u221E', u"?"},        {u'\u0100', u"?"},  // no stand-in
};

} // namespace

TEST(StandIn, PrintedAndMeasuredAsTheirStandIn) {
  for (const auto& C : Cases) {
    const std::u16string Text = u"a" + std::u16string(1, C.C) + u"b";
    const std::u16string Want = u"a" + std::u16string(C.Printed) + u"b";
    EXPECT_EQ(PdfEscape(Text), PdfEscape(Want)) << int(C.C);
    for (TPdfFont F : {pfRegular, pfBold})
      EXPECT_EQ(TPdfDocument::TextWidth(Text, F, 9), TPdfDocument::TextWidth(Want, F, 9))
          << int(C.C);
    // Shortening counts the stand-in's whole width: what fits is what is printed.
    const float W = TPdfDocument::TextWidth(Want + u"\u2026", pfRegular, 9);
    EXPECT_EQ(PdfEscape(TPdfDocument::FitText(Text + u"zzzz", pfRegular, 9, W)),
              PdfEscape(Text + u"\u2026"))
        << int(C.C);
  }
}

TEST(StandIn, AReaderFindsThem) {
  REQUIRE_TOOLS("pdftotext");
  TTempDir T;
  TPdfDocument Pdf;
  Pdf.AddPage();
  float Y = 100;
  for (const auto& C : Cases) {
    Pdf.TextOut(100, Y, u"x " + std::u16string(1, C.C) + u" 1", pfRegular, 9, 0, false);
    Y += 12;
  }
  const auto P = T / "signs.pdf";
  Pdf.SaveToFile(Utf8ToUtf16(P.string()));
  std::string Out;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 -layout " + Quote(P) + " -", Out, false), 0);
  // The reader may leave out the narrow blanks beside a sign: blanks are not compared.
  auto NoBlanks = [](std::string S) {
    std::erase(S, ' ');
    return S;
  };
  Out = NoBlanks(Out);
  std::size_t At = 0;
  for (const auto& C : Cases) {
    const std::string Want = NoBlanks("x" + Utf16ToUtf8(C.Printed) + "1\n");
    const std::size_t Found = Out.find(Want, At);
    ASSERT_NE(Found, std::string::npos) << Want;
    At = Found + Want.size();
  }
}
