/*
 * Each static member forwards to exactly one member of TReport: it reads a field, calls a drawing
 * step, or runs a layout step. The layout wrappers start from a fresh TLines, let the report fill
 * it, and return it, so a test can compare the lines by value. The emit and draw wrappers write to
 * the report's PDF document, which Pdf then exposes for checking.
 */
#pragma once
// Lets the report tests reach into TReport: lay texts out, place blocks, and read what reached
// the PDF document, without a file in between.

#include <memory>
#include <string>

#include "report/GaebPdfReport.h"

namespace quendal {

struct TReportTestAccess {
  static TPdfDocument& Pdf(TReport& R) { return *R.Pdf; }
  // A reference, so a test can set the vertical position before placing a block or heading, then
  // read where the report left it.
  static float& Y(TReport& R) { return R.Y; }
  static bool Prices(const TReport& R) { return R.Prices; }
  static bool FormMode(const TReport& R) { return R.FormMode; }
  static const std::u16string& Cur(const TReport& R) { return R.Cur; }
  static const std::u16string& DPText(const TReport& R) { return R.DPText; }
  static std::int32_t PosNo(const TReport& R) { return R.PosNo; }
  static std::int32_t SumNo(const TReport& R) { return R.SumNo; }
  static const auto& ItemField(const TReport& R) { return R.ItemField; }

  static void StartPage(TReport& R) { R.StartPage(); }
  static void DrawFooters(TReport& R) { R.DrawFooters(); }
  static TPdfFont FontOf(TRunStyle S) { return TReport::FontOf(S); }
  static std::u16string FmtMoney(const TReport& R, double V) { return R.FmtMoney(V); }
  static std::u16string FmtQty(const TReport& R, double V) { return R.FmtQty(V); }

  // OZ is passed on by reference and may be changed by the report. The defaults put text at x 100
  // with width 450, ending at 550, where the page header's rules end.
  static TLines LayoutText(TReport& R, std::u16string_view Text, TRunStyle Style,
                           std::u16string& OZ, float Indent = 100, float MaxW = 450,
                           float Size = 9) {
    TLines L;
    R.LayoutText(Text, Style, L, OZ, Indent, MaxW, Size);
    return L;
  }
  static TLines LayoutParas(TReport& R, const TRichParas& Paras, std::u16string& OZ,
                            float Indent = 100, float MaxW = 450, float Size = 9) {
    TLines L;
    R.LayoutParas(Paras, L, OZ, Indent, MaxW, Size);
    return L;
  }
  static TLines WrapRuns(TReport& R, const std::vector<TRun>& Runs, std::u16string& OZ,
                         float Indent = 100, float MaxW = 450, float Size = 9) {
    TLines L;
    R.WrapRuns(Runs, L, OZ, Indent, MaxW, Size);
    return L;
  }
  // KeepTogether goes to the report unchanged.
  static void EmitBlock(TReport& R, const TLines& L, bool KeepTogether) {
    R.EmitBlock(L, KeepTogether);
  }
  static void DrawLayoutLine(TReport& R, const TLL& L) { R.DrawLayoutLine(L); }
  static void EmitProjectBlock(TReport& R) { R.EmitProjectBlock(); }
  static void EmitHeading(TReport& R, const std::u16string& OZ, const std::u16string& Text,
                          float Size) {
    R.EmitHeading(OZ, Text, Size);
  }
  static void EmitPreamble(TReport& R) { R.EmitPreamble(); }
  // Level 0 when a test passes none.
  static void EmitItems(TReport& R, const TItemList& Items, std::int32_t Level = 0) {
    R.EmitItems(Items, Level);
  }
  static std::vector<std::u16string> FieldNamesOf(const TReport& R, const TItemList& Items) {
    return R.FieldNamesOf(Items);
  }
  // Static, so it needs no report.
  static std::u16string SumScript(const std::vector<std::u16string>& Names) {
    return TReport::SumScript(Names);
  }
  static void EmitSummary(TReport& R) { R.EmitSummary(); }
};

} // namespace quendal
