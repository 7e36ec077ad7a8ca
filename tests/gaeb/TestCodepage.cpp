/*
 * Checks the Windows-1252 decoder and encoder, the decoding of numbered code pages with its
 * fallback to Windows-1252, the per-byte maps used by the RTF reader, and strict UTF-8 conversion
 * both ways. The byte-map test compares every page number from 1 to 65535 with what iconv makes of
 * "CP" plus that number. A page the code maps differently from iconv therefore fails the test.
 * UTF-8 errors are checked through the byte offset that the Exception message names.
 */
#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"

using namespace quendal;

namespace {

// What iconv itself makes of every byte of the page named Name, each byte by
// itself; nothing when iconv does not know the name.
std::optional<TByteMap> IconvByteMap(const std::string& Name) {
  iconv_t Cd = iconv_open("UTF-16LE", Name.c_str());
  // iconv_open returns (iconv_t)-1 for a name it does not know, so such a page gives no map.
  if (Cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  TByteMap Map;
  for (int B = 0; B < 256; ++B) {
    char In = char(B), Out[16];
    char *InP = &In, *OutP = Out;
    std::size_t InLeft = 1, OutLeft = sizeof Out;
    // Resetting the state before each byte keeps a lead byte or shift left from the byte before
    // from changing this one.
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    // The second call, with no input, flushes the converter, so a byte that is incomplete by
    // itself fails here.
    const bool Ok = iconv(Cd, &InP, &InLeft, &OutP, &OutLeft) != std::size_t(-1) &&
                    iconv(Cd, nullptr, nullptr, &OutP, &OutLeft) != std::size_t(-1);
    // UTF-16LE puts the low byte first, so the bytes 0x34 0x04 give U+0434. A byte that iconv
    // cannot convert alone takes its Windows-1252 character, as the maps do for a lone lead byte.
    Map[std::size_t(B)] = Ok && OutP - Out >= 2
                              ? char16_t(std::uint8_t(Out[0]) | std::uint8_t(Out[1]) << 8)
                              : Cp1252ByteToChar(std::uint8_t(B));
  }
  iconv_close(Cd);
  return Map;
}

} // namespace

TEST(Codepage, DecodeCp1252) {
  TBytes B{0x41, 0x80, 0x81, 0xE4};
  // The unassigned byte 0x81 decodes to U+0081 rather than failing.
  EXPECT_EQ(DecodeCp1252(B), u"A\u20AC\u0081\u00E4");
  // A count of -1 runs to the end, and a count past the end is cut to it (start 2, count 100 gives
  // two characters). A start at or past the end gives an empty string.
  EXPECT_EQ(DecodeCp1252(B, 1, -1), u"\u20AC\u0081\u00E4");
  EXPECT_EQ(DecodeCp1252(B, 2, 100), u"\u0081\u00E4");
  EXPECT_EQ(DecodeCp1252(B, 4, -1), u"");
  EXPECT_EQ(DecodeCp1252(B, 9, 2), u"");
  EXPECT_EQ(DecodeCp1252(TBytes{}), u"");
  EXPECT_EQ(DecodeCp1252(B, 0, 2), u"A\u20AC");
}

TEST(Codepage, EncodeCp1252) {
  struct Case {
    char16_t C;
    std::uint8_t B;
  } Cases[] = {
      {0x20AC, 0x80}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2022, 0x95}, {0x00A0, 0xA0},
      {0x00E4, 0xE4}, {0x2011, 0x2D}, {0x2212, 0x2D}, {0x2010, 0x2D}, {0x2012, 0x2D},
      {0x2009, 0x20}, {0x202F, 0x20}, {0x2002, 0x20}, {0x200A, 0x20}, {0x2000, '?'},
      {0x2001, '?'},  {0x200B, '?'},  {0x0100, '?'},  {0x0081, '?'},  {0x009F, '?'},
      {0x2026, 0x85}, {0x0178, 0x9F}, {0x007F, 0x7F}, {0x0000, 0x00}, {0xFFFF, '?'},
  };
  // Characters outside Windows-1252 become '?', while dashes such as U+2011 and U+2212 fold to the
  // hyphen and narrow spaces to the plain space.
  for (const auto& C : Cases) EXPECT_EQ(CharToCp1252(C.C), C.B) << std::hex << int(C.C);
  // U+1F600 takes two UTF-16 code units, so it gives one '?' for each.
  EXPECT_EQ(EncodeCp1252(u"a\U0001F600b"), (TBytes{'a', '?', '?', 'b'}));
}

TEST(Codepage, RoundTripOfEveryByte) {
  for (int B = 0; B < 256; ++B) {
    TBytes In{std::uint8_t(B)};
    TBytes Out = EncodeCp1252(DecodeCp1252(In));
    // These five bytes decode to C1 controls that the encoder does not map back, so they come back
    // as '?'.
    bool Unassigned = B == 0x81 || B == 0x8D || B == 0x8F || B == 0x90 || B == 0x9D;
    EXPECT_EQ(Out[0], Unassigned ? '?' : B) << B;
  }
}

TEST(Codepage, NumberedCodePages) {
  EXPECT_EQ(DecodeCodePage(TBytes{0x84, 0x81, 0x41}, 850), u"\u00E4\u00FC" u"A");
  EXPECT_EQ(DecodeCodePage(TBytes{0xE4}, 1251), u"\u0434");
  TBytes All;
  for (int B = 0; B < 256; ++B) All.push_back(std::uint8_t(B));
  // Page 0, page 1252, an unknown number and a negative number all decode as Windows-1252.
  EXPECT_EQ(DecodeCodePage(All, 0), DecodeCp1252(All));
  EXPECT_EQ(DecodeCodePage(All, 1252), DecodeCp1252(All));
  EXPECT_EQ(DecodeCodePage(All, 4711), DecodeCp1252(All));
  EXPECT_EQ(DecodeCodePage(All, -5), DecodeCp1252(All));
  // A conversion error (an invalid UTF-8 byte) falls back as well.
  EXPECT_EQ(DecodeCodePage(TBytes{0xC3, 0xFF}, 65001), DecodeCp1252(TBytes{0xC3, 0xFF}));
  // Page 65001 is UTF-8.
  EXPECT_EQ(DecodeCodePage(TBytes{0xC3, 0xA4}, 65001), u"\u00E4");
  EXPECT_EQ(DecodeCodePage(TBytes{}, 850), u"");
}

// The byte maps of the RTF reader: each byte decoded by itself, as
// DecodeCodePage does it, whatever page number a text names.
TEST(Codepage, ByteMapsDecodeEachByteByItself) {
  TByteMap Windows1252;
  for (int B = 0; B < 256; ++B) Windows1252[std::size_t(B)] = Cp1252ByteToChar(std::uint8_t(B));
  for (std::int32_t Page : {850, 1251, 932, 936, 65001, 1200, 1201, 10000, 20866, 28595, 28606,
                            54936, 1252, 0, 4711, -5, 65536, INT32_MAX, INT32_MIN}) {
    const TByteMap& Map = CodePageByteMap(Page);
    for (int B = 0; B < 256; ++B) {
      const std::u16string One = DecodeCodePage(TBytes{std::uint8_t(B)}, Page);
      // A byte that a page decodes to nothing takes its Windows-1252 character.
      EXPECT_EQ(Map[std::size_t(B)], One.empty() ? Windows1252[std::size_t(B)] : One[0])
          << "page " << Page << ", byte " << B;
    }
  }
  EXPECT_EQ(CodePageByteMap(1251)[0xE4], u'\u0434');
  EXPECT_EQ(CodePageByteMap(932)[0x82], u'\u201A'); // a lone lead byte: its Windows-1252 one
  // Comparing addresses shows that unknown pages return the same map object.
  EXPECT_EQ(&CodePageByteMap(99999), &CodePageByteMap(1252)); // unknown pages share one map

  // Every number iconv knows as "CP" and the number gives iconv's own map,
  // every other one the Windows-1252 map: the list of pages asked about is complete.
  for (std::int32_t Page = 1; Page <= 65535; ++Page) {
    if (Page == 1200 || Page == 1201 || Page == 1252 || Page == 10000 || Page == 20127 ||
        Page == 20866 || Page == 21866 || (Page >= 28591 && Page <= 28606) || Page == 51932 ||
        Page == 51949 || Page == 54936 || Page == 65001)
      continue; // named otherwise, or our own table
    // When iconv knows the name, its map is expected; otherwise the Windows-1252 map is.
    const auto Want = IconvByteMap("CP" + std::to_string(Page));
    EXPECT_EQ(CodePageByteMap(Page), Want ? *Want : Windows1252) << "page " << Page;
  }
}

TEST(Codepage, StrictUtf8) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E4\u20AC\U0001F600");
  struct Bad {
    std::string Bytes;
    std::size_t Offset;
  } Cases[] = {
      {"ab\xC3", 2},         {"\xE4rger", 0},       {"ok\xC0\xAF", 2},    {"x\xED\xA0\x80", 1},
      {"xy\xF4\x90\x80\x80", 2}, {"\xE2\x82", 0},   {"a\x80", 1},         {"abc\xF8\x88\x80\x80\x80", 3},
  };
  for (const auto& C : Cases) {
    try {
      Utf8ToUtf16(C.Bytes);
      ADD_FAILURE() << "accepted invalid UTF-8 at " << C.Offset;
    } catch (const Exception& E) {
      // Each case names the offset of its first invalid byte, for example a lone lead byte at 0 in
      // "\xE4rger" or an encoded surrogate at 1.
      EXPECT_NE(std::string(E.what()).find("Byte " + std::to_string(C.Offset) + ")"),
                std::string::npos)
          << E.what();
    }
  }
}

TEST(Codepage, Utf16ToUtf8) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E4\u20AC\U0001F600"), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  std::u16string Lone{u'a', char16_t(0xD800), u'b'};
  // A lone surrogate becomes U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(Utf16ToUtf8(Lone), "a\xEF\xBF\xBD" "b");
}
