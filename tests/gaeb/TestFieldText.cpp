/*
 * Tests how field text becomes paragraphs. TextToParas reads text as RTF only when it opens with
 * "{\rtf", in any case, after leading blanks and control characters; a no-break space does not
 * count as one of these. Any other text is plain: its entities are decoded first, then it is split
 * at CR, LF or CR LF, each line loses its trailing blanks, and empty lines are dropped at the ends
 * but kept inside.
 */
#include <gtest/gtest.h>

#include "gaeb/GaebRtf.h"
#include "tests/gaeb/RtfTestUtil.h"

using namespace quendal;
using quendal::test::DumpParas;
using quendal::test::U;

TEST(FieldText, RtfOrPlain) {
  // Each case carries its own name, so a failure says which rule broke.
  struct Case {
    const char* Name;
    std::string Text;
    const char* Expected;
  } Cases[] = {
      {"blanks and line breaks before RTF", " \r\n\t{\\rtf1 \\b x\\b0 y}", "[b:x][y]"},
      {"RTF in capitals", R"({\RTF1 \b x})", "[b:x]"},
      {"control characters before RTF", std::string("\x01\x1f{\\rtf1 x}"), "[x]"},
      {"entities are not decoded in RTF", R"({\rtf1 a &amp; b})", "[a &amp; b]"},
      {"{\\rt is plain text", R"({\rt1 x})", "[{\\rt1 x}]"},
      {"text before the brace is plain", R"(x{\rtf1 y})", "[x{\\rtf1 y}]"},
      {"no-break space is not white space", "\u00A0{\\rtf1 y}", "[\u00A0{\\rtf1 y}]"},
      {"plain text keeps its leading blanks", "  Text  \t", "[  Text]"},
      {"entities in plain text", "A &amp;&lt; B", "[A &< B]"},
      {"line ends", "Zeile 1\r\nZeile 2\rZeile 3\nZeile 4", "[Zeile 1]\n[Zeile 2]\n[Zeile 3]\n[Zeile 4]"},
      {"LF CR is two line ends", "A\n\rB", "[A]\n\n[B]"},
      {"empty lines at the ends go", "\n\nText\n\n", "[Text]"},
      {"empty line inside stays", "A\r\n\r\nB", "[A]\n\n[B]"},
      {"blanks and line breaks only", "  \r\n \n\t\r", ""},
      {"empty", "", ""},
      {"line of blanks inside is an empty paragraph", "A\n   \nB", "[A]\n\n[B]"},
      {"entities are decoded before the lines are split", "A&#13;&#10;B", "[A]\n[B]"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DumpParas(TextToParas(U(C.Text))), C.Expected) << C.Name;
}

TEST(FieldText, PlainTextToParasKeepsEntities) {
  // Unlike TextToParas, this leaves "&amp;" as written. It still counts CR LF as one line end,
  // keeps the leading blanks and drops the trailing one.
  EXPECT_EQ(DumpParas(PlainTextToParas(u"a &amp; b\r\n  c ")), "[a &amp; b]\n[  c]");
}

TEST(FieldText, DecodeEntities) {
  // Numeric codes are accepted only from 1 to 0xFFFF, with at most ten digits and no sign. Names
  // are matched in any case. A reference without its closing semicolon stays as written, and so
  // does an unknown name.
  struct Case {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"ohne", "ohne"},
      {"&#8364;", "€"},
      {"&#x20AC;", "€"},
      {"&#X20ac;", "€"},
      {"&#000000065;", "A"},            // a name of 10 characters
      {"&#0000000065;", "&#0000000065;"}, // 11 characters
      {"&amp;|&AMP;|&Amp;", "&|&|&"},
      {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"'\u00A0"},
      {"&LT;&Nbsp;", "<\u00A0"},
      {"& amp;", "& amp;"},
      {"&amp", "&amp"},
      {"&euro;", "&euro;"},
      {"&#0;", "&#0;"},
      {"&#65535;", "\uFFFF"},
      {"&#65536;", "&#65536;"},
      {"&#x1F600;", "&#x1F600;"},
      {"&#x10041;", "&#x10041;"}, // must not wrap to 0x41
      {"&#4294967361;", "&#4294967361;"},
      {"&#12a;", "&#12a;"},
      {"&#x;", "&#x;"},
      {"&#;", "&#;"},
      {"&;", "&;"},
      {"&#-65;", "&#-65;"},
      {"&#+65;", "&#+65;"},
      {"&#x+41;", "&#x+41;"},
      {"&#xx41;", "&#xx41;"},
      {"&&amp;", "&&"},
      {"&amp;lt;", "&lt;"},
      {"a&b;c&#66;", "a&b;cB"},
      {"&&&", "&&&"},
      {"Ende&", "Ende&"},
      {"&#x41", "&#x41"},
  };
  // Each decoded string must equal the expected text, and In tags any failure.
  for (const auto& C : Cases) EXPECT_EQ(DecodeEntities(U(C.In)), U(C.Out)) << C.In;
  // Lone surrogates come through as written codes.
  EXPECT_EQ(DecodeEntities(u"&#xD800;"), std::u16string(1, char16_t(0xD800)));
}
