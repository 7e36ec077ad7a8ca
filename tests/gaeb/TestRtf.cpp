/*
 * Tests RtfToParas and its helpers on short RTF snippets, on fixture files and on the sample
 * directory, comparing results through DumpParas. Most tests go through RunCases, which converts
 * each UTF-8 snippet with U, parses it and compares the dump with the expected text, tagging each
 * failure with the case name. Fixture files are read as raw bytes and decoded as Windows-1252
 * before parsing. Sample files go through RtfValuesOf, which cuts the RTF values out of GAEB 2000
 * lines, and through CheckSample, which parses them with TextToParas and checks that no RTF syntax
 * leaked into the runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gaeb/GaebRtf.h"
#include "tests/gaeb/RtfTestUtil.h"

using namespace quendal;
using quendal::test::DumpParas;
using quendal::test::U;

namespace {

struct TCase {
  const char* Name;
  // Kept as UTF-8 so raw string literals can hold non-ASCII text; U turns it into UTF-16 before
  // parsing.
  std::string Rtf; // UTF-8
  const char* Expected;
};

void RunCases(const std::vector<TCase>& Cases) {
  for (const auto& C : Cases) EXPECT_EQ(DumpParas(RtfToParas(U(C.Rtf))), C.Expected) << C.Name;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path) {
  std::ifstream F(Path, std::ios::binary);
  // Reads the whole file in binary mode. A file that cannot be opened gives an empty vector, not
  // an error, so callers must check the size.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(F), {});
}

std::u16string ReadRtfFixture(const char* Name) {
  // QUENDAL_TEST_DATA names the root of the test data; the RTF fixtures live in its rtf subfolder.
  const auto Path = std::filesystem::path(QUENDAL_TEST_DATA) / "rtf" / Name;
  const auto Bytes = ReadBytes(Path);
  // An empty read marks the test failed but still returns an empty string, so the caller's own
  // expectation also fails with a readable dump.
  EXPECT_FALSE(Bytes.empty()) << Path;
  // Each byte is decoded through Windows-1252, which leaves RTF's backslash escapes as plain text
  // for the parser to resolve.
  return DecodeCp1252(Bytes);
}

} // namespace

// In the dump, style letters b, u and i come before a colon, and a run without style shows only
// its text. Any change of style starts a new run, even inside contiguous text.
TEST(Rtf, StylesAndGroups) {
  RunCases({
      {"font table gives nothing, three runs",
       R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}\f0 Hallo \b Welt\b0 !\par})",
       "[Hallo ][b:Welt][!]"},
      {"switching on and off",
       R"({\rtf1 \b a\b0 b\b1 c\ul d\ul0 e\ul f\ulnone g\i h\plain i\i1 j\i0 k})",
       "[b:a][b][b:c][bu:d][b:e][bu:f][b:g][bi:h][i][i:j][k]"},
      {"underline variants", R"({\rtf1 \ulw a\ul0 b\uld c\ulnone d\uldb e})", "[u:a][b][u:c][d][u:e]"},
      {"style belongs to the group", R"({\rtf1 a{\b b{\i c}d}e})", "[a][b:b][bi:c][b:d][e]"},
      {"hidden text dropped until group closes, v0 and plain end it",
       R"({\rtf1 a{\v b}c\v d\v0 e{\v f\plain g}h\v1 i})", "[acegh]"},
      {"text after the outermost group uses the outer state", R"({\rtf1 \b a}b)", "[b:a][b]"},
      {"surplus closing brace keeps the current state", R"(\b x}}y{\i z}w)", "[b:xy][bi:z][b:w]"},
      {"escaped braces and backslash are text", R"({\rtf1 \{a\}\\})", "[{a}\\]"},
      {"control words in capitals are ignored", R"({\rtf1 \PAR a\B b\Tab c})", "[abc]"},
      {"one blank after a word is its delimiter, more stay", R"({\rtf1 \b  a\b0   b})",
       "[b: a][  b]"},
      {"unknown words and control symbols are ignored",
       R"({\rtf1 a\fs20\cf1\lang1031 b\-c\:d\|e\li-5 f\sl-240\slmult1 g})", "[abcdefg]"},
  });
}

TEST(Rtf, ParagraphsTabsAndSpecialCharacters) {
  // Paragraph breaks appear as newlines between runs in the dump, and tabs and table cells both
  // appear as tab characters.
  RunCases({
      {"paragraph ends", "{\\rtf1 a\\line b\\par c\\\r\nd\\sect e\\page f\\row g\\\nh}",
       "[a]\n[b]\n[c]\n[d]\n[e]\n[f]\n[g]\n[h]"},
      {"line breaks in the text are ignored", "{\\rtf1 Zei\r\nle\rX\nY}", "[ZeileXY]"},
      {"tabs and cells", R"({\rtf1 a\tab b\cell c\nestcell d\row e})", "[a\tb\tc\td]\n[e]"},
      {"empty paragraphs inside stay, at the ends go", R"({\rtf1\par\par a\par\par b\par\par})",
       "[a]\n\n[b]"},
      {"special characters",
       R"({\rtf1 \bullet\endash\emdash\lquote\rquote\ldblquote\rdblquote|\enspace\emspace\qmspace|\~\_})",
       "[•–—‘’“”|   |\u00A0-]"},
      {"bullet text with tab", R"({\rtf1{\listtext\'b7\tab}Punkt\par})", "[• Punkt]"},
      {"symbol-font bullets in list text",
       R"({\rtf1{\pntext\'a7\tab}A\par{\pntext\'d8\tab}B\par{\listtext\'fc\tab}C\par{\listtext 1.\tab}D})",
       "[• A]\n[• B]\n[• C]\n[1. D]"},
      {"list text ignores the hidden flag, body text does not",
       R"({\rtf1\v{\listtext\'b7}x\v0 y})", "[•y]"},
      {"list text keeps the style", R"({\rtf1{\listtext\b\'b7\tab}Punkt})", "[b:• ][Punkt]"},
  });
}

// The explicit length of 11 keeps the embedded NUL inside the u16string, since the constructor
// taking only a pointer would stop at it; the parser then drops the NUL from the text.
TEST(Rtf, Escapes) {
  // NUL cannot stand in a string literal that is passed on as UTF-8 source text.
  EXPECT_EQ(DumpParas(RtfToParas(std::u16string(u"{\\rtf1 a\0b}", 11))), "[ab]");
  RunCases({
      {"hex escape through Windows-1252", R"({\rtf1 \'e4\'C4\'80\'9f})", "[äÄ€Ÿ]"},
      {"hex escape after ansicpg1251", R"({\rtf1\ansi\ansicpg1251 \'e4\'c0})", "[\u0434\u0410]"},
      {"code page stays after its group closes", R"({\rtf1{\ansicpg1251}\'e4})", "[д]"},
      {"ansicpg without digits and unknown pages give Windows-1252",
       R"({\rtf1\ansicpg1251\ansicpg \'e4\ansicpg1251\ansicpg99999 \'e4})", "[ää]"},
      {"switching code pages back and forth",
       R"({\rtf1\ansicpg1251\'e4\ansicpg1253\'e4\ansicpg1251\'e4\ansicpg1252\'e4\ansicpg1253\'e4})",
       "[\u0434\u03B4\u0434ä\u03B4]"},
      {"only the page in force at the escape counts",
       R"({\rtf1\ansicpg1251\ansicpg1253 \'e4\ansicpg1253\ansicpg1251 \'e4})", "[\u03B4\u0434]"},
      {"non-hex pair gives a question mark", R"({\rtf1 \'zz\'4g})", "[??]"},
      {"escape eats the next two characters, braces included", R"({\rtf1 a\'e})", "[a?]"},
      {"escape at the very end consumes only the quote", "{\\rtf1 a}\\'e", "[ae]"},
      {"unicode with one fallback", R"({\rtf1 \u8364?x})", "[€x]"},
      {"uc0 keeps the fallback", R"({\rtf1\uc0 \u8364?})", "[€?]"},
      {"negative unicode adds 65536", R"({\rtf1 \u-10179?})", "[<D83D>]"},
      {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "[<D83D><DE00>]"},
      {"fallback escapes are dropped too", R"({\rtf1\uc2 \u8364\'80\'81x})", "[€x]"},
      {"uc belongs to the group", R"({\rtf1 {\uc2 \u8364 ab}\u8364 cd})", "[€€d]"},
      {"a pending fallback swallows the next unicode escape", R"({\rtf1 \u8364\u8364?x})",
       "[€x]"},
      {"fallback count skips neither control words nor braces", R"({\rtf1\uc3 \u8364{\b}\par xyzw})",
       "[€]\n[w]"},
      {"negative uc skips nothing", R"({\rtf1\uc-5 \u8364?x})", "[€?x]"},
      {"parameter beyond 16 bits keeps the low bits", R"({\rtf1 \u70000?})", "[\u1170]"},
      {"huge digit run wraps around", R"({\rtf1 \u99999999999999999999?})", "[\uFFFF]"},
      {"u0 gives a NUL character", R"({\rtf1 a\u0?b})", "[a<0000>b]"},
      {"minus without digit is text", R"({\rtf1 \b-x})", "[b:-x]"},
      {"minus at the end is text", "{\\rtf1}\\b-", "[b:-]"},
      {"backslash at the very end", "{\\rtf1 a}\\", "[a]"},
  });
}

// Skip-list destinations hide their whole group in any letter case, and a starred group is skipped
// with everything nested in it. The \bin counts wrap into negative values, so 4294967295 and
// 2147483648 skip nothing, while a count past the end drops the rest of the input.
TEST(Rtf, SkippedDestinations) {
  RunCases({
      {"skip-list words in any case",
       R"({\rtf1{\FONTTBL{\f0 Arial;}}{\Colortbl;\red0;}{\info{\title T}{\author A}}{\header H}{\footer F}{\stylesheet{\s0 Normal;}}{\mmathPr\mmathFont34}a})",
       "[a]"},
      {"star skips the group with nested groups", R"({\rtf1 a{\*\foo b{c}d\par}e})", "[ae]"},
      {"star skips even a picture", R"({\rtf1 a{\*\shppict{\pict\pngblip 89504e47}}b})", "[ab]"},
      {"field instructions skipped, result kept",
       R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})", "[Link]"},
      {"pn skipped but pntext read", R"({\rtf1{\pn\pnlvlblt{\pntxtb\'b7}}{\pntext\'b7}x})", "[•x]"},
      {"bin skips binary data in a skipped group", R"({\rtf1 a{\*\data\bin3 {}\}b})", "[ab]"},
      {"bin with a negative count skips nothing", R"({\rtf1 a{\*\d\bin-5 x}y})", "[ay]"},
      {"bin wrapping to a negative count skips nothing",
       R"({\rtf1 a{\*\d\bin4294967295 x}y{\*\d\bin2147483648 x}z})", "[ayz]"},
      {"bin beyond the end ends the text", R"({\rtf1 a{\*\d\bin99999999 x}y})", "[a]"},
      {"bin in normal text is ignored", R"({\rtf1 \bin2 ab})", "[ab]"},
  });
}

// Pictures are dumped as {kind WxH nB}. Goal sizes in twips are divided by 20 (1200 gives 60) and
// then scaled by the \picscalex or \picscaley percentage, so \picscalex50 turns 60 into 30.
// Without \pichgoal both sizes are 0. Hex digits are paired into bytes, so 89504e47 gives 4B.
TEST(Rtf, Pictures) {
  RunCases({
      {"png with goal size", R"({\rtf1{\pict\pngblip\picwgoal1200\pichgoal600 89504e47}})",
       "{png 60x30 4B}"},
      {"scale halves the width", R"({\pict\pngblip\picwgoal1200\pichgoal600\picscalex50 8950})",
       "{png 30x30 2B}"},
      {"scale y", R"({\pict\jpegblip\picscaley200\picwgoal100\pichgoal100 ffd8})",
       "{jpeg 5x10 2B}"},
      {"without pichgoal both sizes are 0", R"({\pict\pngblip\picwgoal1200 8950})", "{png 0x0 2B}"},
      {"metafile and bitmap pictures are dropped",
       R"({\rtf1 a{\pict\wmetafile8 0102}{\pict\emfblip 0102}{\pict\dibitmap0 0102}b})", "[ab]"},
      {"odd last digit dropped, blanks and line ends ignored",
       "{\\pict\\jpegblip ff d8\r\nf}", "{jpeg 0x0 2B}"},
      {"one digit is no picture", R"({\rtf1 a{\pict\pngblip 8}b})", "[ab]"},
      {"picture that never closes is lost", R"({\rtf1 a{\pict\pngblip 89504e47)", "[a]"},
      {"nested groups do not end the picture", R"({\pict\pngblip{\*\picprop{\sp x}}89{\q}50{}4e})",
       "{png 0x0 3B}"},
      {"pict inside a picture does not start another", R"({\pict\pngblip 89{\pict 50}4e})",
       "{png 0x0 3B}"},
      {"bin in a picture skips its data", R"({\pict\pngblip\bin2 ab89})", "{png 0x0 1B}"},
      {"text around pictures", R"({\rtf1 a{\pict\pngblip 89}b\par{\b c}{\pict\jpegblip ff}\par d})",
       "[a]\n{png 0x0 1B}\n[b]\n[b:c]\n{jpeg 0x0 1B}\n[d]"},
      {"style is intact after a picture", R"({\rtf1\b a{\pict\pngblip 89}b})",
       "[b:a]\n{png 0x0 1B}\n[b:b]"},
      {"kind markers only count inside pict", R"({\rtf1 \pngblip 89})", "[89]"},
  });
}

TEST(Rtf, PictureFixture) {
  // A Word-style text: the PNG in \shppict is skipped, the metafile in
  // \nonshppict too; the PNG at text level is read with its scaled size.
  const TRichParas P = RtfToParas(ReadRtfFixture("picture_png.rtf"));
  // The fixture must give exactly one picture, 30x60 with 75 bytes, between two text paragraphs.
  ASSERT_EQ(DumpParas(P), "[Vor dem Bild]\n{png 30x60 75B}\n[Nach dem Bild]");
  const auto& Img = P[1].ImgData;
  const std::vector<std::uint8_t> Sig{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const std::vector<std::uint8_t> End{'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  // Only the first and last eight bytes are compared, which shows that hex decoding kept both ends
  // of the data intact.
  EXPECT_TRUE(std::equal(Sig.begin(), Sig.end(), Img.begin()));
  EXPECT_TRUE(std::equal(End.begin(), End.end(), Img.end() - 8));
}

// Each listed word must be recognized both as written and in upper case, and as a group at text
// level it must hide its content.
TEST(Rtf, SkipList) {
  const char* Words[] = {
      "fonttbl", "colortbl", "stylesheet", "info", "listtable", "listoverridetable", "revtbl",
      "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
      "datastore", "header", "footer", "headerl", "headerr", "headerf", "footerl", "footerr",
      "footerf", "fldinst", "objdata", "nonshppict", "pn", "pntxta", "pntxtb", "footnote",
      "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend", "filetbl", "mmathPr",
      "pgdsctbl", "wgrffmtfilter", "fchars", "lchars", "shpinst", "template", "expandedcolortbl",
      "userprops", "docvar", "private", "blipuid", "title", "author", "operator", "subject",
      "keywords", "comment", "doccomm"};
  for (const char* W : Words) {
    std::u16string Word = U(W);
    EXPECT_TRUE(IsSkippedDestination(Word)) << W;
    // Upper-cases ASCII letters by subtracting 32, so mmathPr becomes MMATHPR and must still be
    // recognized.
    for (auto& C : Word) C = char16_t(C >= u'a' && C <= u'z' ? C - 32 : C);
    EXPECT_TRUE(IsSkippedDestination(Word)) << W;
    // Read as a group at text level, the word hides its content.
    EXPECT_EQ(DumpParas(RtfToParas(U(std::string("{\\rtf1{\\") + W + " x}y}"))), "[y]") << W;
  }
  // Destinations whose content is read, words one letter short or long, and the bare p must not
  // match the list.
  for (const char* W : {"pntext", "listtext", "pict", "fldrslt", "field", "fonttb", "fonttbls", "p",
                        "shppict", "object"})
    EXPECT_FALSE(IsSkippedDestination(U(W))) << W;
}

// Every character outside 0-9, a-f and A-F gives 0, the fullwidth digit included, so the value
// alone cannot tell such a character from '0'.
TEST(Rtf, HexDigitValue) {
  EXPECT_EQ(HexDigitValue(u'0'), 0);
  EXPECT_EQ(HexDigitValue(u'9'), 9);
  EXPECT_EQ(HexDigitValue(u'a'), 10);
  EXPECT_EQ(HexDigitValue(u'F'), 15);
  EXPECT_EQ(HexDigitValue(u'g'), 0);
  EXPECT_EQ(HexDigitValue(u'\uFF10'), 0); // fullwidth digit zero
}

// Hostile input must neither crash, recurse, hang nor overflow.
TEST(Rtf, HostileInput) {
  {
    // A million opening braces that never close: the bold set inside must still apply. The million
    // and one closing braces that follow bring the state back to the outer level, so y comes out
    // plain.
    std::u16string S(1'000'000, u'{');
    S += u"\\b x";
    EXPECT_EQ(DumpParas(RtfToParas(S)), "[b:x]");
    S += std::u16string(1'000'001, u'}');
    S += u"y";
    EXPECT_EQ(DumpParas(RtfToParas(S)), "[b:x][y]");
  }
  {
    // Long digit runs cost linear time and wrap around.
    const std::u16string Zeros(200'000, u'0');
    std::u16string S = u"{\\rtf1\\b \\uc" + Zeros + u"2 \\u65?!x\\b" + Zeros + u" y\\i" +
                       std::u16string(200'000, u'9') + u" z}";
    EXPECT_EQ(DumpParas(RtfToParas(S)), "[b:Ax][y][i:z]");
  }
  {
    // A huge fallback count drops the rest of the text, but nothing else.
    EXPECT_EQ(DumpParas(RtfToParas(u"{\\rtf1 a\\uc2147483647 \\u66 bcdef\\par}")), "[aB]");
  }
  {
    // Endless letters form one control word; an unclosed picture holds its bytes only.
    std::u16string S = u"{\\rtf1 a\\" + std::u16string(300'000, u'x') + u" b{\\pict\\pngblip " +
                       std::u16string(300'000, u'f');
    // The overlong control word is ignored as unknown, and the unclosed picture is dropped,
    // leaving only a and b.
    EXPECT_EQ(DumpParas(RtfToParas(S)), "[ab]");
  }
  {
    // A new code page for every escaped byte, 70,000 times, known pages among them.
    std::u16string S = u"{\\rtf1 ", Want;
    // Pages 1200 to 71199 are set one after another. The expected character comes from
    // DecodeCodePage, with U+00E4 when a page yields nothing, which matches the rule that unknown
    // pages decode as Windows-1252.
    for (std::int32_t Page = 1200; Page < 71200; ++Page) {
      S += u"\\ansicpg" + U(std::to_string(Page)) + u"\\'e4";
      const std::u16string One = DecodeCodePage(TBytes{0xE4}, Page);
      Want += One.empty() ? u'\u00E4' : One[0];
    }
    const TRichParas Paras = RtfToParas(S + u"}");
    ASSERT_EQ(Paras.size(), 1u);
    EXPECT_EQ(Paras[0].PlainText(), Want);
    // Ensures Want is not made only of the fallback: three neighbouring known pages must each
    // decode the byte differently.
    EXPECT_NE(Want.find(u"\u0434\u00E4\u03B4"), std::u16string::npos); // pages 1251 to 1253
  }
  {
    // Every code unit, every control symbol.
    std::u16string S = u"{\\rtf1 ";
    // Every UTF-16 unit follows a backslash, lone surrogates and NUL included; only the absence of
    // exceptions is checked.
    for (char32_t C = 0; C < 0x10000; ++C) {
      S += u'\\';
      S += char16_t(C);
    }
    EXPECT_NO_THROW(RtfToParas(S));
  }
}

namespace {

// The values of a GAEB 2000 file that hold RTF. A value runs from "]" to
// "[end]", possibly over several lines; each continuation line loses its
// leading white space and is joined with CR LF, as the file reader does.
std::vector<std::u16string> RtfValuesOf(const std::filesystem::path& File) {
  const std::u16string Text = DecodeCp1252(ReadBytes(File));
  std::vector<std::u16string_view> Lines;
  std::size_t Start = 0;
  // Splits the text at CR LF, lone CR or lone LF and trims the leading white space of each line.
  // The views point into Text, which outlives them within this function.
  while (Start < Text.size()) {
    std::size_t End = Text.find_first_of(u"\r\n", Start);
    if (End == std::u16string::npos) End = Text.size();
    Lines.push_back(TrimLeft(std::u16string_view(Text).substr(Start, End - Start)));
    // A CR directly followed by LF counts as one line end, so no empty line appears between them.
    if (End + 1 < Text.size() && Text[End] == u'\r' && Text[End + 1] == u'\n') ++End;
    Start = End + 1;
  }
  std::vector<std::u16string> Values;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const std::u16string_view L = Lines[I];
    const std::size_t Close = L.find(u']');
    // Only a line that starts with '[' and contains ']' opens a value; the key between them is not
    // kept.
    if (L.empty() || L[0] != u'[' || Close == std::u16string_view::npos) continue;
    std::u16string_view Rest = L.substr(Close + 1);
    std::u16string Value;
    // A value closed on its own line takes only the part before [end].
    if (std::size_t E = Rest.find(u"[end]"); E != std::u16string_view::npos) {
      Value = Rest.substr(0, E);
    } else {
      Value = Rest;
      for (++I; I < Lines.size(); ++I) {
        const std::size_t E2 = Lines[I].find(u"[end]");
        const std::u16string_view Part = Lines[I].substr(0, E2);
        // A line that starts with [end] adds nothing. Any other part is appended, joined by CR LF
        // unless the value is still empty; without [end] on the line, substr takes the whole line.
        if (E2 != 0) {
          if (!Value.empty()) Value += u"\r\n";
          Value += Part;
        }
        if (E2 != std::u16string_view::npos) break;
      }
    }
    // Keeps only values whose trimmed text starts with {\rtf as tested by StartsTextAscii; other
    // values are dropped.
    if (StartsTextAscii(TrimLeft(Value), u"{\\rtf")) Values.push_back(std::move(Value));
  }
  return Values;
}

// Images holds pointers into All, so All must not grow after they are taken.
struct TSampleStats {
  std::size_t Texts = 0;
  std::vector<const TRichPara*> Images;
  TRichParas All;
};

// Reads every RTF value of a sample file and checks that no RTF syntax
// reached the text: no backslash, no brace, no long run of hex digits.
TSampleStats CheckSample(const std::filesystem::path& File) {
  TSampleStats S;
  for (const auto& Value : RtfValuesOf(File)) {
    ++S.Texts;
    TRichParas Paras = TextToParas(Value);
    for (auto& P : Paras) S.All.push_back(std::move(P));
  }
  // All is filled completely before any address is taken, because a later push_back could
  // reallocate and leave the pointers dangling.
  for (const auto& P : S.All) {
    if (P.IsImage()) S.Images.push_back(&P);
    for (const auto& R : P.Runs) {
      const std::string Text = Utf16ToUtf8(R.Text);
      EXPECT_EQ(R.Text.find_first_of(u"\\{}"), std::u16string::npos) << File << ": " << Text;
      std::size_t HexRun = 0;
      for (char16_t C : R.Text) {
        // Counts consecutive ASCII hex digits; the check below 0x80 keeps isxdigit from receiving
        // values outside the range of unsigned char. The loop stops once a run reaches 32, so one
        // leak gives one failure, not one per extra digit.
        HexRun = (C < 0x80 && std::isxdigit(int(C))) ? HexRun + 1 : 0;
        EXPECT_LT(HexRun, 32u) << File << ": " << Text;
        if (HexRun >= 32) break;
      }
    }
  }
  return S;
}

// Only a run whose whole text and style both match counts, so this also checks where the run
// boundaries fall.
bool HasRun(const TRichParas& Paras, std::u16string_view Text, TRunStyle Style) {
  for (const auto& P : Paras)
    for (const auto& R : P.Runs)
      if (R.Text == Text && R.Style == Style) return true;
  return false;
}

bool IsJpeg(const TRichPara& P) {
  const auto& D = P.ImgData;
  // Eight bytes at least keep the scan below from wrapping. It tests pair starts from size-2 down
  // to size-6, so the FF D9 pair may be followed by up to five padding bytes.
  if (P.ImgKind != ikJpeg || D.size() < 8 || D[0] != 0xFF || D[1] != 0xD8) return false;
  // Some writers pad the data after the end marker with zero bytes.
  for (std::size_t I = D.size() - 2; I + 6 >= D.size(); --I)
    if (D[I] == 0xFF && D[I + 1] == 0xD9) return true;
  // Reached when no FF D9 pair starts within the last six positions checked.
  return false;
}

} // namespace

// Skips rather than fails when the sample file is absent; the counts, picture size and run texts
// pin this one file.
TEST(Rtf, SystoriSample) {
  const auto File = std::filesystem::path(QUENDAL_SAMPLES) / "systori" / "gaeb2000_file.p83";
  if (!std::filesystem::exists(File)) GTEST_SKIP() << "Beispieldatei fehlt: " << File;
  const TSampleStats S = CheckSample(File);
  EXPECT_EQ(S.Texts, 176u);
  // The one picture at text level; the others sit in a starred group.
  ASSERT_EQ(S.Images.size(), 1u);
  EXPECT_TRUE(IsJpeg(*S.Images[0]));
  EXPECT_EQ(S.Images[0]->ImgData.size(), 294158u);
  // Twips are divided by 20, so 6840 gives 342 and 5129 gives 256.45.
  EXPECT_FLOAT_EQ(S.Images[0]->ImgW, 342.0f);  // 6840 twips
  EXPECT_FLOAT_EQ(S.Images[0]->ImgH, 256.45f); // 5129 twips
  // The whole sentence must come out as one bold run, so no escape or style switch may split it.
  EXPECT_TRUE(HasRun(S.All,
                     u"Die Lose k\u00F6nnen gem\u00E4ss VOB Teil A \u00A75 (2) separat oder als "
                     u"komplette Leistung vergeben werden.",
                     TRunStyle{rsBold}));
  EXPECT_TRUE(HasRun(S.All, u"zu Vorposition", TRunStyle{}));
}

TEST(Rtf, DdrewsPhotovoltaikSample) {
  const auto File = std::filesystem::path(QUENDAL_SAMPLES) / "ddrews-testdata" /
                    "3726 260218 LV Photovoltaikanlage GAEB 2000.p83";
  if (!std::filesystem::exists(File)) GTEST_SKIP() << "Beispieldatei fehlt: " << File;
  // Each text and picture also goes through CheckSample's checks for leaked syntax.
  const TSampleStats S = CheckSample(File);
  EXPECT_EQ(S.Texts, 277u);
  ASSERT_EQ(S.Images.size(), 2u);
  for (const TRichPara* P : S.Images) {
    EXPECT_TRUE(IsJpeg(*P));
    // Both pictures must be wider than 200 and higher than 300 after the twip conversion.
    EXPECT_GT(P->ImgW, 200.0f);
    EXPECT_GT(P->ImgH, 300.0f);
  }
  // "\u8239 ?" gives the narrow no-break space and drops its fallback.
  bool Found = false;
  // Searched as a substring, because the phrase sits inside a longer run.
  for (const auto& P : S.All)
    for (const auto& R : P.Runs)
      if (R.Text.find(u"z.\u202FB. durch den Maler") != std::u16string::npos) Found = true;
  EXPECT_TRUE(Found);
  EXPECT_TRUE(HasRun(S.All, u"freistehendes Metallger\u00FCst mit Regenhaube ", TRunStyle{rsBold}));
}

// Skips when the sample directory is absent; otherwise it sums the RTF values of all matching
// files.
TEST(Rtf, AllGaeb2000Samples) {
  const auto Dir = std::filesystem::path(QUENDAL_SAMPLES);
  if (!std::filesystem::is_directory(Dir)) GTEST_SKIP() << "Beispielordner fehlt: " << Dir;
  std::size_t Texts = 0;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Dir)) {
    const std::string Ext = E.path().extension().string();
    // Matches four-character extensions of p or P followed by 8; the last character is not
    // checked.
    if (Ext.size() == 4 && (Ext[1] == 'p' || Ext[1] == 'P') && Ext[2] == '8')
      Texts += CheckSample(E.path()).Texts;
  }
  // More than 500 texts overall shows that the scan found and parsed the GAEB 2000 files.
  EXPECT_GT(Texts, 500u);
}

// Two texts taken from the systori sample file (BSD licence), as the GAEB 2000
// reader hands them over: continuation lines joined with CR LF.
TEST(Rtf, SystoriFixtures) {
  // Parsed through TextToParas, the entry point used for GAEB 2000 values, not through RtfToParas
  // directly.
  EXPECT_EQ(DumpParas(TextToParas(ReadRtfFixture("systori_kammnaegel.rtf"))),
            "[einschließlich Kammnägel]");
  // Inner empty paragraphs are kept, and the list lines keep their leading tab.
  EXPECT_EQ(DumpParas(TextToParas(ReadRtfFixture("systori_pergola.rtf"))),
            "[Pergola - Konstruktion als Balken aus Brettschichtholz - verkleidet - H = ca. 3,40m "
            "ü. OKR auf Rechteckstützen in Stahl, verzinkt. Rechteckstützen auf betonierter "
            "Brüstung aufgesetzt.]\n"
            "[Vorderkante Pergolabalken mit bauseitiger Verkleidung und Verputz ist auf "
            "Vorderkante Putz WDVS zu bringen.]\n"
            "\n"
            "[Ort: Pergola im 4.OG]\n"
            "\n"
            "[siehe Plananlagen:]\n"
            "\n"
            "[\t- Grundriss Dachaufsicht WP 834-16d]\n"
            "[\t- Detail Pergola D 834 D-10]\n"
            "[\t- statischer Nachweis Büro Bräuer + Späh]");
}
