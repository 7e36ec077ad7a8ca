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

// What stated totals take off a sum, in the order it applies: a lump sum that stands for the
// sum, a percentage (a negative one is a surcharge), a fixed amount (a negative one is added).
// A value of 0 takes nothing off.
struct TDiscount {
  double LumpSum = 0;
  double Pcnt = 0;
  double Amt = 0;
  bool Any() const { return LumpSum != 0 || Pcnt != 0 || Amt != 0; }
};

// The way from a sum to the amount it counts with, each step rounded to the cent: what the
// report prints under a sum that has a discount.
struct TDiscountSteps {
  std::int64_t Sum = 0;      // before anything is taken off
  std::int64_t LumpSum = 0;  // the lump sum that stands for it, when one is stated
  std::int64_t ByPcnt = 0;   // what the percentage changes (negative when it takes off)
  std::int64_t ByAmt = 0;    // what the fixed amount changes (negative when it takes off)
  std::int64_t Final = 0;
};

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
  // An area: its final amount, after its own discount; what it adds to its parent unless it
  // is an alternative area (Excluded), which adds nothing.
  std::int64_t TotalCents() const;
  // An area: the sum of its contents and the steps of its discount to its final amount.
  TDiscountSteps DiscountSteps() const;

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
  // A member of a group of alternatives: "Grundposition (Gruppe G)", "Wahlposition (Gruppe G)"
  // or, for an area, "Wahlbereich (Gruppe G)".
  std::u16string PosLabel;
  // A position or an area that counts in no total: an alternative, a contingency without
  // total, a position that "entfällt". An excluded area still has a sum of its own.
  bool Excluded = false;
  // The position "entfällt": it is printed but counts nowhere (Excluded is set with it).
  bool NotAppl = false;
  // A position: its percentage alone, on quantity times unit price. An area: what its
  // stated totals take off.
  TDiscount Discount;
  // A surcharge item: the percentage and the amount it is taken on.
  double Markup = 0;
  bool HasMarkup = false;
  double ITMarkup = 0;
  bool HasITMarkup = false;
  std::vector<std::unique_ptr<TGaebItem>> Children;
};

class TGaebDoc {
public:
  TGaebDoc();
  ~TGaebDoc();
  TGaebDoc(const TGaebDoc&) = delete;
  TGaebDoc& operator=(const TGaebDoc&) = delete;

  bool HasPrices() const;
  // The net total, after the bill's own discount.
  double Total() const;
  std::int64_t TotalCents() const;
  // The sum of the top-level items and the steps of the bill's discount to the net total.
  TDiscountSteps DiscountSteps() const;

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
  // What the bill's stated totals take off its sum.
  TDiscount Discount;
  std::vector<std::unique_ptr<TGaebItem>> Items;
};

// Quantities, prices and totals of a bill stay below this magnitude: beyond it
// a double no longer holds whole cents, and the printed amounts would be wrong.
inline constexpr double MaxAmount = 1e12;
// The largest amount in cents that a printed sum may hold, just under 10^16 in the currency.
// Sums are reckoned without loss and only then held to this range: a value beyond it comes
// out as plus or minus OverCents, which no report prints.
inline constexpr std::int64_t MaxCents = 999'999'999'999'999'999;
inline constexpr std::int64_t OverCents = MaxCents + 1;
// Raises an Exception that names the item and the value when a quantity, unit price, stated
// total, computed total, percentage or surcharge amount of any position, or a lump sum,
// percentage or discount amount of an area or of the bill, is not finite or has a magnitude
// of MaxAmount or more, and when a sum that the report prints (an area's sum, its discount
// and final amount, the net total) lies beyond MaxCents. Both readers call it once the bill
// is read.
void CheckAmounts(const TGaebDoc& Doc);

// A number parser of one file format (TryParseGaebNumber, TryParseInvariantNumber).
using TNumberParser = bool (*)(std::u16string_view, double&);
// A number the file writes for Owner (a position or an area; nullptr for the bill), What
// naming it as the messages do ("Der Einheitspreis"): true with the value when it is written,
// false when the text is blank. A text that is written but is no number raises an Exception
// that names the owner and the text: read as missing, it would silently change the totals.
bool ReadNumber(const TGaebItem* Owner, std::u16string_view What, std::u16string_view Text,
                TNumberParser Parse, double& V);
// An amount as a file writes it, in whole cents rounded half away from zero (the lump sums,
// discount amounts and surcharge bases of the labels); OverCents beyond the range.
std::int64_t AmountCents(double V);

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
