#pragma once
// The report's inside, shared by its source files: the page geometry, the layout line that
// every pass produces, and TReport, which lays one bill out and writes it.
//
// Every piece of content is first laid out into layout lines (text flow, GaebPdfFlow.cpp) and
// then placed and drawn by EmitBlock (GaebPdfBlock.cpp), which alone decides page breaks. The
// passes are the project block and remarks (GaebPdfProject.cpp), the bill (GaebPdfItems.cpp)
// and the summary (GaebPdfSummary.cpp); the driver and page frame are in GaebPdf.cpp.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gaeb/GaebModel.h"
#include "gaeb/NumFormat.h"
#include "pdf/PdfWriter.h"
#include "pdf/PrintedForm.h"

namespace quendal {

// Page geometry in points: x from the left edge, y from the top edge, text positions are
// baselines. Fixed numbers for an A4 page, not derived from the page size at run time.
namespace geo {
inline constexpr float MarginLeft = 45;    // ordinal numbers, captions, left end of rules
inline constexpr float MarginRight = 550;  // right edge of the total column and of rules
inline constexpr float TextLeft = 100;     // the text column ...
inline constexpr float TextColumnW = 450;  // ... up to the right margin
inline constexpr float QtyRight = 352;
inline constexpr float UnitLeft = 358;
inline constexpr float EPRight = 455;
inline constexpr float GPRight = 550;
inline constexpr float TitleY = 30;
inline constexpr float SecondLineY = 41;
inline constexpr float HeaderRuleY = 46;
inline constexpr float CaptionY = 59;
inline constexpr float CaptionRuleY = 63;
inline constexpr float ContentTop = 78;
inline constexpr float ContentBottom = 789.89f;
inline constexpr float ContentHeight = 711.89f;
inline constexpr float FooterRuleY = 801.89f;
inline constexpr float FooterTextY = 811.89f;
// Y counts as the top of a page up to here, so rounding never breaks a page twice.
inline constexpr float TopSlack = 78.1f;
// Pictures are at most three quarters of the content height, so one always fits with text.
inline constexpr float MaxPictureH = 533.9175f;
} // namespace geo

// The room a remark under a sum line or a summary row adds to its height.
inline constexpr float RemarkH = 10;

// A text line is this many times its font size high.
inline constexpr double LineFactor = 1.28;

// What a picture that cannot be used prints as, in italics.
inline constexpr std::u16string_view PicturePlaceholder = u"[Grafik nicht darstellbar]";

// Y counts as the top of a page: nothing has been placed below the page header yet.
inline bool AtTopOfPage(float Y) { return Y <= geo::TopSlack; }

// lkDiscount: a lump sum, discount or surcharge between a sum line and the sum after it.
enum TLineKind : std::uint8_t {
  lkText, lkHead, lkImage, lkQty, lkGap, lkSum, lkTotal, lkRow, lkDiscount
};

// One piece of a text line drawn in one go, at an absolute x.
struct TSeg {
  std::u16string Text;
  TRunStyle Style;
  float X = 0;
};

// One layout line. A field that its kind does not use stays empty, zero or false.
struct TLL {
  TLineKind Kind = lkText;
  float H = 0;
  float Size = 0;
  std::vector<TSeg> Segs;
  std::u16string OZ;
  std::int32_t Img = 0;
  float ImgX = 0, ImgW = 0, ImgH = 0;
  std::u16string Menge, ME, EP, GP;
  std::u16string Lbl;
  bool Blank = false;
  bool NoGP = false;
  bool Bold = false;
  // lkText, lkHead, lkRow: the line carries only (a piece of) an ordinal number too wide to
  // stand before its text; it stays on a page with the line below it.
  bool NumberOnly = false;
  // lkText: the first line of the placeholder of a picture that could not be used.
  bool LostPicture = false;
  float Indent = 0;
  std::u16string FieldEP, FieldGP, CalcGP, FieldRate;
  // lkSum, lkRow: a remark in italics under the line's text, within its height (RemarkH of it).
  std::u16string Remark;
};

using TLines = std::vector<TLL>;
using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

// Whether an ordinal number drawn at X ends at least 2 points before the text at TextX.
bool NumberFits(std::u16string_view OZ, TPdfFont Font, float Size, float X, float TextX);
// An ordinal number cut into pieces no wider than MaxW each, after a "." where one allows it;
// the pieces together are the whole number.
std::vector<std::u16string> NumberPieces(std::u16string_view OZ, TPdfFont Font, float Size,
                                         float MaxW);
// The ordinal number of a block, when it does not fit before the text column, moves whole onto
// lines of its own just above the line that carried it.
void SetWideNumberApart(TLines& Lines);
// The indent of a summary row at this depth.
float RowIndent(std::int32_t Level);

// A unit of measure as printed: m2 and m3 (any case) get their superscript.
std::u16string UnitText(std::u16string_view Unit);

// Every form script begins with this: n(x) reads field x as a number, or null when it is
// empty or no number; a text with a comma is read the German way (1.234,50 is 1234.5).
extern const std::u16string_view ScriptPrefix;
// Exact cents in the scripts, for sums of what is typed: g(v) takes a number as
// [negative, digits, decimals], c(x) gives such a number in whole cents, halves away from
// zero. ScriptProduct adds m(x, y, k): the product of two such numbers, k places down, in
// whole cents.
extern const std::u16string_view ScriptCents;
extern const std::u16string_view ScriptProduct;
// The format and keystroke scripts of a unit-price field: the price with two decimals, three
// when the third is not 0, and a price typed with more rounded to three as it is committed.
extern const std::u16string_view UnitPriceFormat;
extern const std::u16string_view UnitPriceKeystroke;
// A number in the scripts' form [negative, digits, decimals], exactly as the file writes it.
std::u16string ScriptDecimal(double V);

class TReport {
public:
  TReport(const TGaebDoc& ADoc, const std::u16string& ASource, bool AFormular);
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  // Lays the whole bill out and writes FileName; nothing reaches the disk before the end.
  void Execute(const std::u16string& FileName);
  // Execute's two halves, apart so that a benchmark can time them on their own: every pass
  // and the footers into Pdf, then the file.
  void Layout();
  void Save(const std::u16string& FileName);
  // The document as laid out so far.
  const TPdfDocument& Document() const { return *Pdf; }
  // Where the pictures printed as the placeholder stand, so far: "Position 01.0020 (Seite 3)".
  const std::vector<std::u16string>& LostPictures() const { return Lost; }

private:
  friend struct TReportTestAccess;

  std::unique_ptr<TPdfDocument> Pdf;
  const TGaebDoc& Doc;
  float Y = 0;
  TFormatSettings DE;
  bool Prices = false;
  std::u16string Cur;
  std::u16string DPText;
  // The header's two titles, shortened once: every page repeats them, and a title may be as
  // long as the file makes it.
  std::u16string LeftTitle, RightTitle;
  std::u16string SourceName;
  bool FormMode = false;
  std::int32_t PosNo = 0;
  std::int32_t SumNo = 0;
  std::unordered_map<const TGaebItem*, std::u16string> ItemField;
  // What the pictures being laid out belong to ("Position 01.0020", "Hinweis", ...), and where
  // the pictures that could not be used were printed.
  std::u16string PictureOwner;
  std::vector<std::u16string> Lost;

  // Page frame and shared formatting (GaebPdf.cpp).
  void StartPage();
  void DrawPageHeader();
  void DrawFooters();
  static TPdfFont FontOf(TRunStyle Style);
  std::u16string FmtMoney(double Value) const;
  // A total in whole cents; one that reached the model's edge cannot be shown truly and stops
  // the report with a message.
  std::u16string FmtCents(std::int64_t Cents) const;
  // A unit price: two decimals, three when the third is not zero.
  std::u16string FmtPrice(double Value) const;
  std::u16string FmtQty(double Value) const;
  // A percentage: two decimals, more when the file writes more.
  std::u16string FmtPercent(double Value) const;

  // Text flow (GaebPdfFlow.cpp).
  void LayoutText(std::u16string_view Text, TRunStyle Style, TLines& Lines, std::u16string& OZ,
                  float Indent, float MaxW, float Size);
  void LayoutParas(std::span<const TRichPara> Paras, TLines& Lines, std::u16string& OZ,
                   float Indent, float MaxW, float Size);
  void WrapRuns(std::span<const TRun> Runs, TLines& Lines, std::u16string& OZ, float Indent,
                float MaxW, float Size);

  // Placing and drawing (GaebPdfBlock.cpp).
  void EmitBlock(const TLines& Lines, bool KeepTogether);
  void DrawLayoutLine(const TLL& LL);
  // Remark in italics, RemarkH below the baseline of its line's text, shortened to MaxW.
  void DrawRemark(const std::u16string& Remark, float X, float Baseline, float MaxW);
  TPdfField& AddPriceField(const std::u16string& Name, const std::u16string& Calc, float X,
                           float Baseline, float W);

  // Project block, headings, preliminary remarks (GaebPdfProject.cpp).
  void EmitProjectBlock();
  void EmitHeading(const std::u16string& OZ, const std::u16string& Text, float Size);
  void EmitPreamble();

  // The bill and the scripts of its sums (GaebPdfItems.cpp).
  void EmitItems(const TItemList& Items, std::int32_t Level);
  void EmitArea(const TGaebItem& Item, std::int32_t Level);
  void EmitPosition(const TGaebItem& Item);
  void EmitNote(const TGaebItem& Item);
  // The labels of a position's quantity line.
  std::u16string PositionLabel(const TGaebItem& Item) const;
  // What the sum line and the summary row of an alternative area say: what it is and which sum
  // it is not part of. Empty for an area that counts.
  std::u16string AlternativeRemark(const TGaebItem& Area) const;
  // "Nachlass p %", or for a negative p "Aufschlag |p| %".
  std::u16string PercentLabel(double Pcnt) const;
  // The lines between a sum and its final amount: the lump sum, the change by the percentage
  // and by the fixed amount, as far as D states them.
  void AddDiscountLines(const TDiscount& D, const TDiscountSteps& Steps, TLines& Lines) const;
  std::vector<std::u16string> FieldNamesOf(const TItemList& Items) const;
  static std::u16string SumScript(const std::vector<std::u16string>& Names);

  // The summary (GaebPdfSummary.cpp).
  void EmitSummary();
  void AddSummaryRows(const TItemList& Items, std::int32_t Level, TLines& Lines);
};

} // namespace quendal
