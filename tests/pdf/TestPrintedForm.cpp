// The printed form of texts: invisible characters print as nothing, control characters as a
// blank, a character beyond the plane as one "?", letters and compatibility characters the
// code page lacks as their base form (against the base forms that Python's unicodedata gives
// for every character of the plane), each measured and shortened as printed and read back so
// by a real reader; the document's title and subject keep their letters, with control
// characters as blanks.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"
#include "pdf/PrintedForm.h"

using namespace quendal;
using namespace quendal::test;

namespace {

const std::vector<TPrintedText> Cases = {
    // Control characters that the fonts would show as a bullet or "?": a blank.
    {u"A\x7F" u"B", u"A B"},
    {u"C\u0085" u"D", u"C D"},
    {u"\u0080\u0081\u009D\u009F", u"    "},
    // Line and paragraph separators outside the text flow: a blank.
    {u"eins\u2028zwei\u2029drei", u"eins zwei drei"},
    // Characters meant to be invisible: nothing.
    {u"Null\u200B" u"breite", u"Nullbreite"},
    {u"a\u200C\u200D\u200E\u200F" u"b", u"ab"},
    {u"a\u202A\u202B\u202C\u202D\u202E" u"b", u"ab"},
    {u"a\u2060\u2061\u2062\u2063\u2064" u"b", u"ab"},
    {u"\uFEFF" u"Byte\uFEFF" u"folge", u"Bytefolge"},
    // Beyond the plane: one "?" per character; a lone surrogate still prints "?".
    {u"Emoji \U0001F600 Ende", u"Emoji ? Ende"},
    {u"\U0001F600\U0001D400", u"??"},
    {u"a\xD800" u"b\xDC00" u"c", u"a?b?c"},
    {u"\xD800\U0001F600", u"??"},
    // Letters outside the code page: their base letter, in composed or decomposed form.
    {u"\u0141\u00F3d\u017A", u"L\u00F3dz"},
    {u"Dvo\u0159\u00E1k", u"Dvor\u00E1k"},
    {u"Dvor\u030Ca\u0301k", u"Dvor\u00E1k"},
    {u"Wi\u015Bniowski", u"Wisniowski"},
    {u"\u0151 \u0171 \u0100", u"o u A"},
    {u"x\u030C", u"x"},  // a mark that composes with nothing
    // Letters without a decomposition: the short table.
    {u"\u0141\u0142\u0110\u0111\u0126\u0127\u0131\u013F\u0140\u0166\u0167\u0138",
     u"LlDdHhiLlTtk"},
    // Compatibility characters in their plain form, the fraction slash as "/".
    {u"m\u207B\u00B9", u"m-\u00B9"},
    {u"\u2153", u"1/3"},
    {u"\u2103 \u2116 \u2460 \u3000|", u"\u00B0C No 1  |"},
    // Stand-ins stay first; the rest still prints "?".
    {u"\uFB01 \u2264 \u03A9", u"fi <= Ohm"},
    {u"\u221E \u03AC \u4E2D \u0180", u"? ? ? ?"},
};

// The code units of a text, to name a case.
std::string Hex(std::u16string_view S) {
  std::ostringstream Out;
  for (char16_t C : S) Out << std::hex << int(C) << ' ';
  return Out.str();
}

} // namespace

TEST(PrintedForm, PrintedMeasuredAndShortenedAsPrinted) {
  for (const TPrintedText& C : Cases) {
    SCOPED_TRACE(Hex(C.Text));
    ExpectPrintedAs(C);
  }
}

TEST(PrintedForm, AReaderFindsThem) {
  REQUIRE_TOOLS("pdftotext");
  ExpectReaderFinds(Cases);
}

// Every character of the plane has the base form the generator took from Python's unicodedata,
// and only the characters that the code page lacks have one.
TEST(PrintedForm, BaseFormsAgreeWithUnicode) {
  std::ifstream In(std::string(QUENDAL_TEST_DATA) + "/compose/base-form-cases.txt");
  ASSERT_TRUE(In) << "base-form-cases.txt";
  std::map<char16_t, std::string> Want;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    const std::size_t Semi = Line.find(';');
    ASSERT_NE(Semi, std::string::npos) << Line;
    std::string Bytes;
    std::istringstream Hexes(Line.substr(Semi + 1));
    for (std::string B; Hexes >> B;) Bytes.push_back(static_cast<char>(std::stoul(B, nullptr, 16)));
    Want[static_cast<char16_t>(std::stoul(Line.substr(0, Semi), nullptr, 16))] = Bytes;
  }
  EXPECT_GT(Want.size(), 2000u);  // the whole file was read
  for (char32_t C = 0; C < 0x10000; ++C) {
    if (C >= 0xD800 && C < 0xE000) continue;
    const auto U = static_cast<char16_t>(C);
    std::string_view Bytes;
    const bool Has = BaseForm(U, Bytes);
    const auto It = Want.find(U);
    ASSERT_EQ(Has, It != Want.end()) << std::hex << int(C);
    if (!Has) continue;
    EXPECT_EQ(Bytes, It->second) << std::hex << int(C);
    EXPECT_EQ(CharToCp1252(U), '?') << std::hex << int(C);
  }
}

// The document information keeps the bill's own characters; only control characters become
// blanks in the title and subject, where a reader would take their bytes for accents.
TEST(PrintedForm, TitleAndSubjectKeepTheirLettersWithControlsAsBlanks) {
  REQUIRE_TOOLS("pdfinfo qpdf");
  TTempDir T;
  TPdfDocument D;
  D.Title = u"LV F\x1DG \u0141\u00F3d\u017A\u0085\U0001F600";
  D.Subject = u"Wohnanlage\x7FNord\t\u2153";
  const auto P = T / "info.pdf";
  D.SaveToFile(Utf8ToUtf16(P.string()));
  ExpectInfo(P, {"Title:           LV F G Łódź 😀\n", "Subject:         Wohnanlage Nord ⅓\n"});
  // As written: UTF-16 with the letters themselves, a blank (0020) for the control character.
  std::string Out;
  ASSERT_EQ(RunCommand("qpdf --show-object=7 " + Quote(P), Out, false), 0) << Out;
  EXPECT_NE(Out.find("/Title <feff004c00560020004600200047002001410"), std::string::npos) << Out;
  EXPECT_EQ(Out.find("\\035"), std::string::npos) << Out;
}
