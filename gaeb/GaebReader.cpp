#include "gaeb/GaebReader.h"

#include <algorithm>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"
#include "gaeb/GaebXmlReader.h"
#include "gaeb/GaebFile.h"

namespace quendal {

namespace {

constexpr std::size_t HeadSize = 4096;

// Case-insensitive search for an ASCII needle. The head is Windows-1252
// decoded, and no character of that code page other than the ASCII letters
// upper-cases to an ASCII letter, so folding A-Z is the same as comparing
// the upper-cased texts.
bool ContainsTextAscii(std::u16string_view Hay, std::u16string_view Needle) {
  if (Needle.size() > Hay.size()) return false;
  for (std::size_t I = 0; I + Needle.size() <= Hay.size(); ++I)
    if (SameTextAscii(Hay.substr(I, Needle.size()), Needle)) return true;
  return false;
}

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// GAEB 90 writes records of 80 characters that end in a six-digit record
// counter. Text records begin with letters ("T0"), so the counter, not the
// record type, tells such a file apart.
constexpr std::size_t RecordLength = 80;
constexpr std::size_t CounterLength = 6;

bool StartsWithFixedRecord(std::u16string_view Text) {
  const std::size_t End = std::min(Text.find_first_of(u"\r\n"), Text.size());
  if (End != RecordLength) return false;
  for (std::size_t I = RecordLength - CounterLength; I < RecordLength; ++I)
    if (!IsDigit(Text[I])) return false;
  return true;
}

std::unique_ptr<TGaebDoc> DetectAndLoad(const std::u16string& FileName) {
  std::u16string Text = DecodeCp1252(ReadFileBytes(FileName, HeadSize));
  if (Text.compare(0, 3, u"\u00EF\u00BB\u00BF") == 0) Text.erase(0, 3);
  std::u16string_view Head = TrimLeft(Text);

  if (StartsTextAscii(Head, u"#begin[")) return LoadP2000File(FileName);
  if (StartsTextAscii(Head, u"<?xml")) return LoadDaXmlFile(FileName);
  if (ContainsTextAscii(Text, u"<GAEB")) return LoadDaXmlFile(FileName);

  if ((Head.size() >= 2 && IsDigit(Head[0]) && IsDigit(Head[1])) || StartsWithFixedRecord(Text))
    throw Exception(u"GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.");
  throw Exception(u"Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.");
}

} // namespace

std::unique_ptr<TGaebDoc> OpenGaebFile(const std::u16string& FileName) {
  return GuardUserErrors([&] { return DetectAndLoad(FileName); });
}

} // namespace quendal
