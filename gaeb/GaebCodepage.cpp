/*
 * Converts bytes to UTF-16 and back. Windows-1252 uses its own table for 0x80..0x9F and maps every
 * other byte to the same code point. Numbered code pages get an iconv name and are converted to
 * UTF-16LE, falling back to Windows-1252 whenever the name or the conversion fails. Per-byte maps
 * are built through the same decoder and cached for the whole process under a mutex. UTF-8
 * decoding is strict and throws with the byte offset.
 */
#include "gaeb/GaebCodepage.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <iconv.h>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "gaeb/Exception.h"

namespace quendal {

namespace {

// Bytes 0x80..0x9F. The five bytes the code page leaves unassigned keep their
// C1 control value.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Bytes 0x00..0x7F and 0xA0..0xFF equal their code point, e.g. 0xE4 gives U+00E4, while 0x80 goes
// through the table to U+20AC.
char16_t Cp1252ByteToChar(std::uint8_t B) {
  return (B >= 0x80 && B <= 0x9F) ? HighTable[B - 0x80] : char16_t(B);
}

std::u16string DecodeCp1252(const std::uint8_t* Data, std::size_t Size, std::int32_t Index,
                            std::int32_t Count) {
  std::int64_t Len = static_cast<std::int64_t>(Size);
  std::int64_t Idx = Index, Cnt = Count;
  // A negative count means up to the end, and a count that is too long is cut: Size 10, Index 8,
  // Count 5 gives 2; an Index beyond Size gives an empty result.
  if (Cnt < 0) Cnt = Len - Idx;
  if (Idx + Cnt > Len) Cnt = Len - Idx;
  if (Cnt < 1 || Idx < 0) return {};
  std::u16string R(static_cast<std::size_t>(Cnt), u'\0');
  for (std::int64_t I = 0; I < Cnt; ++I) R[std::size_t(I)] = Cp1252ByteToChar(Data[Idx + I]);
  return R;
}

std::u16string DecodeCp1252(const TBytes& B, std::int32_t Index, std::int32_t Count) {
  return DecodeCp1252(B.data(), B.size(), Index, Count);
}

// Reverses the table; Unicode spaces become 0x20, hyphens and minus become 0x2D, and anything else
// becomes '?'. The table is searched only from U+0100 up, so U+0080..U+009F also give '?'.
std::uint8_t CharToCp1252(char16_t Ch) {
  if (Ch <= 0x7F) return std::uint8_t(Ch);
  if (Ch >= 0xA0 && Ch <= 0xFF) return std::uint8_t(Ch);
  if ((Ch >= 0x2002 && Ch <= 0x200A) || Ch == 0x202F) return 0x20;
  if ((Ch >= 0x2010 && Ch <= 0x2012) || Ch == 0x2212) return 0x2D;
  if (Ch >= 0x100)
    for (int I = 0; I < 32; ++I)
      if (HighTable[I] == Ch) return std::uint8_t(0x80 + I);
  return 0x3F;
}

// One byte per UTF-16 unit, so a surrogate pair becomes two '?' bytes.
TBytes EncodeCp1252(std::u16string_view S) {
  TBytes R(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) R[I] = CharToCp1252(S[I]);
  return R;
}

namespace {

// The numbers glibc's iconv (Debian 12) knows by the name "CP" and the
// number; a test holds the list against iconv itself. Asking iconv about a
// number costs about a microsecond, and one RTF text can name tens of
// thousands of different pages, so any other number is unknown at once.
constexpr std::int16_t IconvCpNumbers[] = {
    273, 274, 275, 278, 280, 281, 282, 284, 285, 290, 297, 367, 420, 423, 424, 437, 500, 737,
    770, 771, 772, 773, 774, 775, 803, 813, 819, 850, 851, 852, 855, 856, 857, 858, 860, 861,
    862, 863, 864, 865, 866, 868, 869, 870, 871, 874, 875, 880, 891, 901, 902, 903, 904, 905,
    912, 915, 916, 918, 920, 921, 922, 930, 932, 933, 935, 936, 937, 939, 949, 950, 1004, 1008,
    1025, 1026, 1046, 1047, 1070, 1079, 1081, 1084, 1089, 1097, 1112, 1122, 1123, 1124, 1125,
    1129, 1130, 1132, 1133, 1137, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149,
    1153, 1154, 1155, 1156, 1157, 1158, 1160, 1161, 1162, 1163, 1164, 1166, 1167, 1250, 1251,
    1252, 1253, 1254, 1255, 1256, 1257, 1258, 1282, 1361, 1364, 1371, 1388, 1390, 1399, 4517,
    4899, 4909, 4971, 5347, 9030, 9066, 9448, 10007, 12712, 16804,
};
static_assert(std::is_sorted(std::begin(IconvCpNumbers), std::end(IconvCpNumbers)));

// The iconv name of a code page number; empty when iconv knows none.
std::string IconvName(std::int32_t CodePage) {
  // Windows page numbers whose iconv names are not "CP" plus the number.
  switch (CodePage) {
  case 65001: return "UTF-8";
  case 1200: return "UTF-16LE";
  case 1201: return "UTF-16BE";
  case 20127: return "ASCII";
  case 10000: return "MACINTOSH";
  case 20866: return "KOI8-R";
  case 21866: return "KOI8-U";
  case 51932: return "EUC-JP";
  case 51949: return "EUC-KR";
  case 54936: return "GB18030";
  default: break;
  }
  // 28591..28606 become ISO-8859-1..16; e.g. 28605 gives ISO-8859-15.
  if (CodePage >= 28591 && CodePage <= 28606) return "ISO-8859-" + std::to_string(CodePage - 28590);
  if (std::binary_search(std::begin(IconvCpNumbers), std::end(IconvCpNumbers), CodePage))
    return "CP" + std::to_string(CodePage);
  return {};
}

struct IconvCloser {
  void operator()(void* Cd) const noexcept { iconv_close(static_cast<iconv_t>(Cd)); }
};
using TIconv = std::unique_ptr<void, IconvCloser>;

// A converter from the code page into UTF-16LE; null when iconv does not know the page.
TIconv OpenDecoder(const std::string& IconvName) {
  if (IconvName.empty()) return nullptr;
  iconv_t Cd = iconv_open("UTF-16LE", IconvName.c_str());
  if (Cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return TIconv(Cd);
}

// Converts from the converter's initial state; false on any failure.
bool IconvDecode(const TIconv& Decoder, const std::uint8_t* Data, std::size_t Size,
                 std::u16string& Out) {
  iconv_t Cd = static_cast<iconv_t>(Decoder.get());
  // Resets the shift state, since BuildByteMap reuses one converter for all 256 single-byte calls
  // and an earlier call may have left state behind.
  iconv(Cd, nullptr, nullptr, nullptr, nullptr);
  // A first guess at the output size; on E2BIG below it is doubled until the input fits.
  std::string Buffer(Size * 4 + 16, '\0');
  char* In = const_cast<char*>(reinterpret_cast<const char*>(Data));
  std::size_t InLeft = Size;
  char* OutPtr = Buffer.data();
  std::size_t OutLeft = Buffer.size();
  while (InLeft > 0) {
    if (iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft) == static_cast<std::size_t>(-1)) {
      // Invalid or incomplete input (any errno but E2BIG) fails the whole conversion, and the
      // callers then fall back to Windows-1252.
      if (errno != E2BIG) return false;
      std::size_t Used = Buffer.size() - OutLeft;
      Buffer.resize(Buffer.size() * 2);
      // Resizing may move the buffer, so the write position is rebuilt from the count of bytes
      // already written.
      OutPtr = Buffer.data() + Used;
      OutLeft = Buffer.size() - Used;
    }
  }
  // The flush call with null input writes any closing shift sequence the encoding needs.
  if (iconv(Cd, nullptr, nullptr, &OutPtr, &OutLeft) == static_cast<std::size_t>(-1)) return false;
  std::size_t Bytes = Buffer.size() - OutLeft;
  Out.resize(Bytes / 2);
  for (std::size_t I = 0; I < Out.size(); ++I)
    Out[I] = char16_t(std::uint8_t(Buffer[2 * I]) | (std::uint8_t(Buffer[2 * I + 1]) << 8));
  return true;
}

} // namespace

std::u16string DecodeCodePage(const std::uint8_t* Data, std::size_t Size, std::int32_t CodePage) {
  if (CodePage == 1252 || CodePage == 0) return DecodeCp1252(Data, Size);
  // Catching everything, allocation failures included, keeps the header's never-throws promise by
  // falling through to Windows-1252.
  try {
    std::u16string Out;
    if (TIconv Decoder = OpenDecoder(IconvName(CodePage));
        Decoder && IconvDecode(Decoder, Data, Size, Out))
      return Out;
  } catch (...) {
  }
  return DecodeCp1252(Data, Size);
}

std::u16string DecodeCodePage(const TBytes& B, std::int32_t CodePage) {
  return DecodeCodePage(B.data(), B.size(), CodePage);
}

namespace {

TByteMap Windows1252Map() {
  TByteMap Map;
  for (std::size_t B = 0; B < Map.size(); ++B) Map[B] = Cp1252ByteToChar(std::uint8_t(B));
  return Map;
}

// One converter for all 256 bytes: opening it is what costs.
TByteMap BuildByteMap(const std::string& IconvName) {
  // Because the map starts as Windows-1252, a byte that fails on its own, such as the lead byte of
  // a multi-byte page, keeps its Windows-1252 character. Only the first UTF-16 unit of a result is
  // kept.
  TByteMap Map = Windows1252Map();
  const TIconv Decoder = OpenDecoder(IconvName);
  if (!Decoder) return Map;
  std::u16string Out;
  for (std::size_t B = 0; B < Map.size(); ++B) {
    const auto Byte = std::uint8_t(B);
    if (IconvDecode(Decoder, &Byte, 1, Out) && !Out.empty()) Map[B] = Out[0];
  }
  return Map;
}

// A text may switch pages with every word, so the map of each page iconv
// knows is built once per process; every other page gets the Windows-1252
// map. Equal maps are kept once.
class TByteMapCache {
public:
  const TByteMap& Get(std::int32_t CodePage) {
    std::lock_guard<std::mutex> Lock(FMutex);
    // Slot 0 is always the Windows-1252 map. It is created on the first call and returned for 1252
    // and for every page IconvName does not name.
    if (FMaps.empty()) FMaps.push_back(Windows1252Map());
    const std::string Name = CodePage == 1252 ? std::string() : IconvName(CodePage);
    if (Name.empty()) return FMaps.front();
    auto It = FIndex.find(CodePage);
    if (It == FIndex.end()) {
      const TByteMap Map = BuildByteMap(Name);
      // Pages whose maps come out equal share one stored map; FIndex keeps its position, not a
      // reference.
      auto Same = std::find(FMaps.begin(), FMaps.end(), Map);
      if (Same == FMaps.end()) Same = FMaps.insert(FMaps.end(), Map);
      It = FIndex.emplace(CodePage, std::size_t(Same - FMaps.begin())).first;
    }
    return FMaps[It->second];
  }

private:
  std::mutex FMutex;
  std::map<std::int32_t, std::size_t> FIndex; // only pages iconv knows, so it stays small
  std::deque<TByteMap> FMaps; // a deque: references stay valid as it grows
};

} // namespace

const TByteMap& CodePageByteMap(std::int32_t CodePage) {
  // A function-local static is built once, thread-safely, on the first call and lives until the
  // process exits, which keeps returned references valid.
  static TByteMapCache Cache;
  return Cache.Get(CodePage);
}

namespace {

[[noreturn]] void Fail(std::size_t Offset) {
  std::u16string Pos;
  for (char C : std::to_string(Offset)) Pos += char16_t(C);
  throw Exception(u"Der Text ist kein gültiges UTF-8 (fehlerhafte Zeichenfolge bei Byte " + Pos +
                  u").");
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view Utf8) {
  std::u16string R;
  // No UTF-8 byte yields more than one UTF-16 unit (a four-byte sequence gives two), so this
  // reserve is never exceeded.
  R.reserve(Utf8.size());
  const auto* P = reinterpret_cast<const std::uint8_t*>(Utf8.data());
  std::size_t N = Utf8.size(), I = 0;
  while (I < N) {
    std::uint8_t B = P[I];
    if (B < 0x80) {
      R += char16_t(B);
      ++I;
      continue;
    }
    std::size_t Len;
    std::uint32_t Cp, Min;
    // C0 and C1 are excluded because they could only start overlong forms, and F5..FF would exceed
    // U+10FFFF; a stray continuation byte 0x80..0xBF also fails.
    if (B >= 0xC2 && B <= 0xDF) { Len = 2; Cp = B & 0x1F; Min = 0x80; }
    else if (B >= 0xE0 && B <= 0xEF) { Len = 3; Cp = B & 0x0F; Min = 0x800; }
    else if (B >= 0xF0 && B <= 0xF4) { Len = 4; Cp = B & 0x07; Min = 0x10000; }
    else Fail(I);
    // A sequence cut off by the end of the text; every Fail here names the lead byte's offset.
    if (N - I < Len) Fail(I);
    for (std::size_t K = 1; K < Len; ++K) {
      std::uint8_t C = P[I + K];
      if ((C & 0xC0) != 0x80) Fail(I);
      Cp = (Cp << 6) | (C & 0x3F);
    }
    // Min rejects overlong forms, e.g. E0 80 80 decodes to 0, below 0x800. Surrogate code points
    // and values above U+10FFFF, reachable through F4, fail too.
    if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) Fail(I);
    if (Cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and
      // 0xDE00.
      Cp -= 0x10000;
      R += char16_t(0xD800 + (Cp >> 10));
      R += char16_t(0xDC00 + (Cp & 0x3FF));
    } else {
      R += char16_t(Cp);
    }
    I += Len;
  }
  return R;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string R;
  R.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    std::uint32_t Cp = Text[I];
    if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; both units are consumed.
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
      Cp = 0xFFFD;
    }
    // Encodes in one to four bytes by range, e.g. U+00E4 gives C3 A4.
    if (Cp < 0x80) {
      R += char(Cp);
    } else if (Cp < 0x800) {
      R += char(0xC0 | (Cp >> 6));
      R += char(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
      R += char(0xE0 | (Cp >> 12));
      R += char(0x80 | ((Cp >> 6) & 0x3F));
      R += char(0x80 | (Cp & 0x3F));
    } else {
      R += char(0xF0 | (Cp >> 18));
      R += char(0x80 | ((Cp >> 12) & 0x3F));
      R += char(0x80 | ((Cp >> 6) & 0x3F));
      R += char(0x80 | (Cp & 0x3F));
    }
  }
  return R;
}

} // namespace quendal
