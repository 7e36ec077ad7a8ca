// Texts in composed form: against the cases that Python's unicodedata gives for every Unicode
// decomposition and for runs of marks in any order, for the texts bills hold, for code units
// that are no characters and for very long runs of marks; and the writer prints, measures and
// shortens every text in composed form, as a real reader confirms.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/Compose.h"
#include "pdf/PdfWriter.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// "0041 0308" (UTF-16 code units) as a text.
std::u16string FromHex(const std::string& S) {
  std::u16string R;
  std::istringstream In(S);
  std::string Word;
  while (In >> Word) R.push_back(static_cast<char16_t>(std::stoul(Word, nullptr, 16)));
  return R;
}

std::string Hex(const std::u16string& S) {
  std::ostringstream Out;
  for (char16_t C : S) Out << std::hex << int(C) << ' ';
  return Out.str();
}

} // namespace

TEST(Compose, AgreesWithUnicodesCases) {
  std::ifstream In(std::string(QUENDAL_TEST_DATA) + "/compose/nfc-cases.txt");
  ASSERT_TRUE(In) << "nfc-cases.txt";
  std::string Line;
  std::size_t Read = 0;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    const std::size_t Semi = Line.find(';');
    ASSERT_NE(Semi, std::string::npos) << Line;
    const std::u16string Text = FromHex(Line.substr(0, Semi));
    const std::u16string Want = FromHex(Line.substr(Semi + 1));
    EXPECT_EQ(Hex(Composed(Text)), Hex(Want)) << Line;
    EXPECT_EQ(Hex(Composed(Want)), Hex(Want)) << Line;
    // The quick look never calls a text composed that is not.
    if (IsSurelyComposed(Text)) {
      EXPECT_EQ(Hex(Text), Hex(Want)) << Line;
    }
    ++Read;
  }
  // The whole file was read, not a first few lines.
  EXPECT_GT(Read, 3000u);
}

TEST(Compose, TextsOfBillsAndBrokenUtf16) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Want;
  } Cases[] = {
      {u"", u""},
      {u"Gru\u0308ndung fu\u0308r Tu\u0308r", u"Gr\u00FCndung f\u00FCr T\u00FCr"},
      {u"Ma\u00DF \u00E4 \u20AC \u2013 \u2264 \u03BB", u"Ma\u00DF \u00E4 \u20AC \u2013 \u2264 \u03BB"},
      {u"\u212B \u2126 \u212A", u"\u00C5 \u03A9 K"},  // angstrom, ohm and kelvin signs
      {u"a\u0302\u0323 a\u0323\u0302", u"\u1EAD \u1EAD"},  // marks in either order
      {u"a\u0301\u0301", u"\u00E1\u0301"},  // the second acute is blocked by the first
      {u"\u0308u", u"\u0308u"},             // a mark before any letter stays
      {u"\x1C" u"e\u0301\t", u"\x1C\u00E9\t"},
      {u"\xD800" u"a\u0308 a\xDC00\u0308", u"\xD800\u00E4 a\xDC00\u0308"},  // lone surrogates
      {u"\U0001D15E", u"\U0001D157\U0001D165"},  // beyond the plane, never composed again
      {u"\u1100\u1161\u11A8", u"\uAC01"},        // Hangul by rule
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(Hex(Composed(C.Text)), Hex(C.Want)) << Hex(C.Text);
    std::u16string Buf;
    EXPECT_EQ(Hex(std::u16string(ComposedView(C.Text, Buf))), Hex(C.Want)) << Hex(C.Text);
  }
}

TEST(Compose, LongRunsOfMarks) {
  // Two classes of marks in the wrong order, 50000 each: the dot below (class 220) goes first
  // and the first one joins the o; the others keep their order behind it.
  std::u16string Text = u"o";
  for (int I = 0; I < 50000; ++I) Text += u"\u0301\u0323";
  const std::u16string Want =
      u"\u1ECD" + std::u16string(49999, u'\u0323') + std::u16string(50000, u'\u0301');
  EXPECT_TRUE(Composed(Text) == Want);
  // Marks alone, with nothing to join.
  const std::u16string Marks(100000, u'\u0308');
  EXPECT_TRUE(Composed(Marks) == Marks);
}

// What the writer prints, measures and shortens is the composed text.
TEST(Compose, WriterUsesTheComposedForm) {
  const std::u16string Decomposed = u"Gru\u0308ndung fu\u0308r Tu\u0308r";
  const std::u16string Printed = u"Gr\u00FCndung f\u00FCr T\u00FCr";
  EXPECT_EQ(PdfEscape(Decomposed), PdfEscape(Printed));
  EXPECT_EQ(PdfTextString(Decomposed), PdfTextString(Printed));
  for (TPdfFont F : {pfRegular, pfBold})
    EXPECT_EQ(TPdfDocument::TextWidth(Decomposed, F, 9), TPdfDocument::TextWidth(Printed, F, 9));
  // Shortened, the u keeps its mark.
  const float W = TPdfDocument::TextWidth(u"Gr\u00FC\u2026", pfRegular, 9);
  EXPECT_EQ(TPdfDocument::FitText(Decomposed, pfRegular, 9, W), u"Gr\u00FC\u2026");

  REQUIRE_TOOLS("pdftotext");
  TTempDir T;
  TPdfDocument Pdf;
  Pdf.TextOut(100, 100, Decomposed, pfRegular, 9, 0, false);
  Pdf.TextRight(500, 120, u"Gro\u0308\u00DFe A\u030A", pfBold, 9, 0);
  const auto P = T / "composed.pdf";
  Pdf.SaveToFile(Utf8ToUtf16(P.string()));
  std::string Out;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + Quote(P) + " -", Out, false), 0);
  EXPECT_NE(Out.find("Gründung für Tür"), std::string::npos) << Out;
  EXPECT_NE(Out.find("Größe Å"), std::string::npos) << Out;
}
