#pragma once
// The document model of one loaded bill of quantities, the money rule, the
// number parsers of both readers and the rich-text builder they share.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gaeb/Exception.h"
#include "gaeb/GaebFile.h"

struct _xmlNode; // libxml2's element node (gaeb/XmlDom)

namespace quendal {

class TXmlDocument; // gaeb/XmlDom
class TP2Node;      // gaeb/GaebP2000

enum TGaebItemKind : std::uint8_t { gkBereich, gkPosition, gkHinweis };
enum TGaebFileFormat : std::uint8_t { gfUnknown, gfP2000, gfXml };
enum TRunStyleItem : std::uint8_t { rsBold, rsItalic, rsUnderline };
enum TImageKind : std::uint8_t { ikNone, ikPng, ikJpeg };

// A set of TRunStyleItem in one byte: bit 0 bold, bit 1 italic, bit 2 underline.
class TRunStyle {
public:
  constexpr TRunStyle() = default;
  constexpr TRunStyle(std::initializer_list<TRunStyleItem> Items) {
    for (auto I : Items) Include(I);
  }
  static constexpr TRunStyle FromBits(std::uint8_t Bits) {
    TRunStyle S;
    S.FBits = Bits & 7;
    return S;
  }
  constexpr bool Has(TRunStyleItem I) const { return (FBits >> I) & 1; }
  constexpr void Include(TRunStyleItem I) { FBits = std::uint8_t(FBits | (1u << I)); }
  constexpr void Exclude(TRunStyleItem I) { FBits = std::uint8_t(FBits & ~(1u << I)); }
  constexpr std::uint8_t Bits() const { return FBits; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  friend constexpr bool operator==(TRunStyle A, TRunStyle B) = default;

private:
  std::uint8_t FBits = 0;
};

struct TRun {
  std::u16string Text;
  TRunStyle Style;
};

struct TRichPara {
  std::vector<TRun> Runs;
  TImageKind ImgKind = ikNone;
  std::vector<std::uint8_t> ImgData;
  float ImgW = 0;
  float ImgH = 0;

  std::u16string PlainText() const;
  bool IsEmptyText() const;
  bool IsImage() const { return ImgKind != ikNone; }
};

using TRichParas = std::vector<TRichPara>;

// Frees a GAEB 2000 section tree (defined beside TP2Node).
struct TP2NodeDeleter {
  void operator()(TP2Node* Node) const noexcept;
};

// Frees everything below Root without recursion, since files may nest
// without bound, and without allocating, since it also runs while exhausted
// memory is being unwound. The way back up is kept in the Parent fields of
// the nodes on the way down, whatever they held before.
template <typename TNode> void FreeChildren(TNode& Root) noexcept {
  TNode* Cur = &Root;
  for (;;) {
    if (!Cur->Children.empty() && Cur->Children.back()) {
      TNode* Child = Cur->Children.back().get();
      Child->Parent = Cur;
      Cur = Child;
    } else if (!Cur->Children.empty()) {
      Cur->Children.pop_back();
    } else if (Cur == &Root) {
      return;
    } else {
      Cur = Cur->Parent;
      Cur->Children.pop_back(); // a leaf by now: its destructor has nothing to do
    }
  }
}

class TGaebItem {
public:
  explicit TGaebItem(TGaebItemKind AKind);
  ~TGaebItem();
  TGaebItem(const TGaebItem&) = delete;
  TGaebItem& operator=(const TGaebItem&) = delete;

  bool PosTotal(double& Value) const;
  double Total() const;
  bool HasPrices() const;
  // The same amounts in whole cents: sums of cents stay exact whatever their count.
  bool PosTotalCents(std::int64_t& Cents) const;
  std::int64_t TotalCents() const;

  const TGaebItemKind Kind;
  TGaebItem* Parent = nullptr;
  std::u16string OZ;
  std::u16string Kurztext;
  TRichParas Langtext;
  std::u16string OZRaw;
  std::u16string KurztextOrig;
  std::u16string KurztextRaw;
  std::u16string LangtextRaw;
  std::u16string BedarfRaw;
  const TP2Node* Source = nullptr;  // GAEB 2000: the section the item came from
  _xmlNode* XmlSource = nullptr;    // DA XML: the item's element, alive as long as the document's XmlDoc
  double Menge = 0;
  bool HasMenge = false;
  std::u16string ME;
  double EP = 0;
  bool HasEP = false;
  double GP = 0;
  bool HasGP = false;
  std::u16string Bedarf;
  std::u16string PosLabel;
  bool Excluded = false;
  std::vector<std::unique_ptr<TGaebItem>> Children;
};

class TGaebDoc {
public:
  TGaebDoc();
  ~TGaebDoc();
  TGaebDoc(const TGaebDoc&) = delete;
  TGaebDoc& operator=(const TGaebDoc&) = delete;

  bool HasPrices() const;
  double Total() const;
  std::int64_t TotalCents() const;

  TGaebFileFormat FileFormat = gfUnknown;
  // The file the bill was read from, so that its PDF is never written over it.
  TFileIdentity Source;
  std::unique_ptr<TP2Node, TP2NodeDeleter> SourceTree;
  std::shared_ptr<TXmlDocument> XmlDoc;
  std::u16string XmlNamespace;
  std::u16string XmlOwnRaw;
  std::u16string XmlAddTextRaw;
  std::vector<std::int32_t> Lens;
  std::u16string SourceFormat;
  std::u16string DP;
  std::u16string ProgSystem;
  std::u16string PrjName;
  std::u16string PrjBez;
  std::u16string LVName;
  std::u16string LVBez;
  std::u16string LVDatum;
  std::u16string Waehrung;
  std::u16string VergNr;
  std::vector<std::u16string> AGAdresse;
  TRichParas Vorbemerkungen;
  std::vector<std::unique_ptr<TGaebItem>> Items;
};

// Quantities, prices and totals of a bill stay below this magnitude: beyond it
// a double no longer holds whole cents, and the printed amounts would be wrong.
inline constexpr double MaxAmount = 1e12;
// Raises an Exception that names the position's ordinal number and the value
// when a quantity, unit price, stated total or computed total of any position
// is not finite or has a magnitude of MaxAmount or more. Both readers call it
// once the bill is read.
void CheckAmounts(const TGaebDoc& Doc);
// The largest amount in cents that a total holds (just under 10^16 in the currency); amounts
// and sums beyond it stay at it, so that no sum of any bill can overflow.
inline constexpr std::int64_t MaxCents = 999'999'999'999'999'999;
// A + B, held within plus or minus MaxCents.
std::int64_t AddCents(std::int64_t A, std::int64_t B);

TRun MakeRun(const std::u16string& S, TRunStyle AStyle);
bool TryParseGaebNumber(std::u16string_view S, double& V);
bool TryParseInvariantNumber(std::u16string_view S, double& V);
std::u16string PhaseName(std::u16string_view DP);
// A whole number in 32 bits (optional sign, decimal digits, nothing else); 0 otherwise.
std::int32_t WholeNumberOrZero(std::u16string_view S);
// The number in decimal digits, for messages.
std::u16string WholeNumberText(std::int64_t V);

// Longest level of an ordinal number that a file may declare: short numbers
// are padded to their level length, so an absurd length would blow up memory.
inline constexpr std::int32_t MaxLevelLength = 255;
// The length of one level of the ordinal number as a file gives it (both
// readers): WholeNumberOrZero of the trimmed text. A length above
// MaxLevelLength raises an Exception that names it, before anything is padded.
std::int32_t LevelLength(std::u16string_view Text);

// Removes the characters U+0000 to U+0020 from both ends (or one end).
std::u16string_view Trim(std::u16string_view S);
std::u16string_view TrimLeft(std::u16string_view S);
std::u16string_view TrimRight(std::u16string_view S);
// ASCII-only case folding, as every name and key comparison of the readers uses.
char16_t AsciiLower(char16_t C);
bool SameTextAscii(std::u16string_view A, std::u16string_view B);
bool StartsTextAscii(std::u16string_view S, std::u16string_view Prefix);

// Collects styled text, paragraph ends, soft breaks and pictures into paragraphs.
class TRichBuilder {
public:
  void AddText(std::u16string_view S, TRunStyle AStyle);
  void EndPara();
  void SoftBreak();
  void AddImage(TImageKind AKind, std::vector<std::uint8_t> AData, float AW, float AH);
  TRichParas Build(); // once per builder: it hands its paragraphs over

private:
  TRichParas FParas;
  TRichPara FCur;
  bool FLastWasImage = false;
};

std::u16string ParasToPlainText(const TRichParas& Paras);
void AppendParas(TRichParas& Target, const TRichParas& Block);

} // namespace quendal
