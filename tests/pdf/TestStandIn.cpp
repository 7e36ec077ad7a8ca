// Signs that Windows-1252 lacks print as a faithful stand-in, are measured as printed, and
// read back as such by a real reader; signs without one still print as "?".

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // Greek letters by their names, final sigma included.
    {u'\u03BB', u"lambda"},   {u'\u039B', u"Lambda"}, {u'\u0394', u"Delta"},
    {u'\u03C1', u"rho"},      {u'\u03B1', u"alpha"},  {u'\u03C2', u"sigma"},
    {u'\u03C9', u"omega"},    {u'\u039C', u"My"},
    // Superscript and subscript digits, ligatures.
    {u'\u2074', u"4"},        {u'\u2070', u"0"},      {u'\u2082', u"2"},
    {u'\u2089', u"9"},        {u'\uFB01', u"fi"},     {u'\uFB03', u"ffi"},
    {u'\u0132', u"IJ"},
    {u'\u221E', u"?"},        {u'\u0180', u"?"},  // no stand-in nor base letter
    {u'\u03AC', u"?"},  // a Greek letter with an accent has none either
};

// Each sign between two letters, as printed.
std::vector<TPrintedText> Texts() {
  std::vector<TPrintedText> R;
  for (const auto& C : Cases)
    R.push_back({u"a" + std::u16string(1, C.C) + u"b", u"a" + std::u16string(C.Printed) + u"b"});
  return R;
}

} // namespace

TEST(StandIn, PrintedAndMeasuredAsTheirStandIn) {
  for (const TPrintedText& T : Texts()) {
    SCOPED_TRACE(Utf16ToUtf8(T.Printed));
    ExpectPrintedAs(T);
  }
}

TEST(StandIn, AReaderFindsThem) {
  REQUIRE_TOOLS("pdftotext");
  ExpectReaderFinds(Texts());
}

TEST(StandIn, EveryGreekLetterAndDigitPrints) {
  // The whole alphabet in both cases: U+0391 to U+03A9 (U+03A2 is no letter) and U+03B1 to
  // U+03C9; the letters with accents lie between them.
  for (char16_t C = u'\u0391'; C <= u'\u03C9'; ++C) {
    if (C == u'\u03A2' || (C > u'\u03A9' && C < u'\u03B1')) continue;
    const std::string Bytes = PdfEscape(std::u16string(1, C));
    EXPECT_EQ(Bytes.find('?'), std::string::npos) << int(C);
    EXPECT_FALSE(Bytes.empty()) << int(C);
  }
  // Superscript one to three are in the code page and keep their own byte; the other
  // superscript and all subscript digits print as digits.
  EXPECT_EQ(PdfEscape(u"\u00B9\u00B2\u00B3"), "\\271\\262\\263");
  EXPECT_EQ(PdfEscape(u"\u2070\u2074\u2075\u2076\u2077\u2078\u2079"), "0456789");
  EXPECT_EQ(PdfEscape(u"\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088\u2089"),
            "0123456789");
}
