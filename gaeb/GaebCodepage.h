#pragma once
// Bytes to text and back: Windows-1252 (our own table), numbered code pages
// (through iconv, falling back to Windows-1252) and strict UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendal {

using TBytes = std::vector<std::uint8_t>;

char16_t Cp1252ByteToChar(std::uint8_t B);
std::u16string DecodeCp1252(const std::uint8_t* Data, std::size_t Size, std::int32_t Index = 0,
                            std::int32_t Count = -1);
std::u16string DecodeCp1252(const TBytes& B, std::int32_t Index = 0, std::int32_t Count = -1);
std::uint8_t CharToCp1252(char16_t Ch);
TBytes EncodeCp1252(std::u16string_view S);
// Never throws: an unknown page or a conversion error gives DecodeCp1252.
std::u16string DecodeCodePage(const TBytes& B, std::int32_t CodePage);
std::u16string DecodeCodePage(const std::uint8_t* Data, std::size_t Size, std::int32_t CodePage);
// Every byte decoded by itself through the code page, as DecodeCodePage of
// that one byte would do it; a byte that gives no character keeps its
// Windows-1252 one. Each map is built once and kept for the life of the
// process, so the reference stays valid; safe to call from any thread.
using TByteMap = std::array<char16_t, 256>;
const TByteMap& CodePageByteMap(std::int32_t CodePage);

// Strict UTF-8: an invalid or truncated sequence raises an Exception that
// names the byte offset. Surrogate code points and overlong forms are invalid.
std::u16string Utf8ToUtf16(std::string_view Utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text);

} // namespace quendal
