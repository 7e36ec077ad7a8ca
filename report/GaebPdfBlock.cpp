// Placing blocks of layout lines on the pages and drawing each line by its kind. EmitBlock is
// the only place that breaks pages for content; DrawLayoutLine the only one that draws it,
// creating the price fields of the form as their lines land on a page, so fields come in
// reading order and every script finds the fields it reads already calculated.

#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

namespace {

// The viewer's own number handling: two decimals, "." between thousands, "," before decimals.
const std::u16string_view PriceFormat = u"AFNumber_Format(2, 2, 0, 0, \"\", false);";
const std::u16string_view PriceKeystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";
const std::u16string_view RateFormat = u"AFNumber_Format(0, 2, 0, 0, \"\", false);";
const std::u16string_view RateKeystroke = u"AFNumber_Keystroke(1, 2, 0, 0, \"\", false);";

// A block may be moved whole to the next page only when less than this is left.
inline constexpr double MoveBlockBelow = 0.3 * static_cast<double>(ContentHeight);

} // namespace

// A unit price shows as the report prints one: two decimals, three when the third is not 0.
// It declares no names, so none can meet the viewer's own (see AddPriceField).
const std::u16string_view UnitPriceFormat =
    u"AFNumber_Format(Math.round(AFMakeNumber(event.value)*1000)%10?3:2, 2, 0, 0, \"\", false);";
// A unit price typed with more than three decimals is rounded to three as it is committed,
// half away from zero on the digits as typed (1,0045 gives 1,005; 9,9995 gives 10,000), so
// that the price shown is the price the totals reckon with. Both viewers then check it as a
// number: pdf.js keeps it as one, MuPDF as the text "1,005", which the scripts read alike.
const std::u16string_view UnitPriceKeystroke =
    u"(function(){var m=event.willCommit&&/^\\s*([+-]?)(\\d*)[,.](\\d{3})(\\d+)\\s*$/"
    u".exec(event.value);if(!m)return;var r=\"0\"+m[2]+m[3];if(m[4].charAt(0)>\"4\")"
    u"r=r.replace(/[0-8]9*$/,function(t){return +t.charAt(0)+1+t.slice(1).replace(/9/g,\"0\");});"
    u"event.value=m[1]+r.slice(0,-3).replace(/^0+(\\d)/,\"$1\")+\",\"+r.slice(-3);})();"
    u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";

void TReport::EmitBlock(const TLines& Lines, bool KeepTogether) {
  float Total = 0;
  for (const TLL& L : Lines) Total += L.H;
  // A block that would fit on an empty page but not on the rest of this one.
  if (Y + Total > ContentBottom && Total <= ContentHeight) {
    if (KeepTogether || static_cast<double>(ContentBottom - Y) < MoveBlockBelow) StartPage();
  }
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    const TLL& L = Lines[I];
    float Need = L.H;
    // A block's first line never stands alone at the foot of a page, and the line before a
    // position's quantity line stays with it.
    if (I == 0 && Lines.size() >= 2) Need += Lines[1].H;
    if (I + 1 < Lines.size() && Lines[I + 1].Kind == lkQty) Need += Lines[I + 1].H;
    // An ordinal number on lines of its own stays with the line it belongs to.
    for (std::size_t K = I; K + 1 < Lines.size() && Lines[K].NumberOnly; ++K) Need += Lines[K + 1].H;
    if (Y + Need > ContentBottom && !AtTopOfPage(Y)) StartPage();
    if (L.Kind == lkGap && AtTopOfPage(Y)) continue;
    DrawLayoutLine(L);
    Y += L.H;
  }
}

void TReport::DrawLayoutLine(const TLL& LL) {
  switch (LL.Kind) {
    case lkText:
    case lkHead: {
      const auto B = static_cast<float>(Y + (LL.H - LineFactor * LL.Size) / 2 + LL.Size);
      if (LL.Kind == lkHead) Pdf->FillRect(41, Y, 513, LL.H, 0.9f);
      Pdf->TextOut(MarginLeft, B, LL.Lbl, pfRegular, 8, 0.4f, false);
      Pdf->TextOut(MarginLeft, B, LL.OZ, pfBold, LL.Size, 0, false);
      for (const TSeg& S : LL.Segs)
        Pdf->TextOut(S.X, B, S.Text, FontOf(S.Style), LL.Size, 0, S.Style.Has(rsUnderline));
      // A block is drawn right after it is laid out, so the owner is still the block's own.
      if (LL.LostPicture)
        Lost.push_back(PictureOwner + u" (Seite " + WholeNumberText(Pdf->PageCount()) + u")");
      break;
    }
    case lkImage:
      Pdf->TextOut(MarginLeft, Y + 9, LL.OZ, pfBold, 9, 0, false);
      Pdf->DrawImage(LL.Img, LL.ImgX, Y + 3, LL.ImgW, LL.ImgH);
      break;
    case lkQty: {
      const float B = Y + 13;
      Pdf->TextOut(MarginLeft, B, LL.OZ, pfBold, 9, 0, false);
      if (!LL.Lbl.empty())
        Pdf->TextOut(TextLeft, B, TPdfDocument::FitText(LL.Lbl, pfItalic, 8, 182), pfItalic, 8,
                     0.3f, false);
      Pdf->TextRight(QtyRight, B, LL.Menge, pfRegular, 9, 0);
      Pdf->TextOut(UnitLeft, B, LL.ME, pfRegular, 9, 0, false);
      if (!LL.EP.empty())
        Pdf->TextRight(EPRight, B, LL.EP, pfRegular, 9, 0);
      else if (LL.Blank)
        Pdf->Line(385, B + 1.5f, EPRight, B + 1.5f, 0.5f, 0.45f);
      if (LL.NoGP)
        Pdf->TextRight(GPRight, B, u"nur EP", pfItalic, 8, 0.3f);
      else if (!LL.GP.empty())
        Pdf->TextRight(GPRight, B, LL.GP, pfRegular, 9, 0);
      else if (LL.Blank)
        Pdf->Line(470, B + 1.5f, GPRight, B + 1.5f, 0.5f, 0.45f);
      if (!LL.FieldEP.empty()) {
        TPdfField& F = AddPriceField(LL.FieldEP, {}, 385, B, 70);
        F.Format = UnitPriceFormat;
        F.Keystroke = UnitPriceKeystroke;
      }
      if (!LL.FieldGP.empty()) AddPriceField(LL.FieldGP, LL.CalcGP, 470, B, 80);
      break;
    }
    case lkGap:
      break;
    case lkSum:
    case lkTotal: {
      const bool IsTotal = LL.Kind == lkTotal;
      const float Fs = IsTotal ? 10 : 9;
      const float B = Y + 5 + Fs;
      Pdf->TextOut(TextLeft, B, LL.Lbl, pfBold, Fs, 0, false);
      if (!LL.FieldRate.empty()) {
        const float W = TPdfDocument::TextWidth(LL.Lbl, pfBold, Fs);
        TPdfField& F = Pdf->AddTextField(LL.FieldRate, TextLeft + W + 6, B - 9.5f, 30, 12.5f);
        F.Align = 2;
        F.Background = true;
        F.Value = u"19";
        F.Format = RateFormat;
        F.Keystroke = RateKeystroke;
        Pdf->TextOut(TextLeft + W + 39, B, u"%", pfBold, Fs, 0, false);
      }
      if (!LL.FieldGP.empty()) AddPriceField(LL.FieldGP, LL.CalcGP, 460, B, 90);
      if (!LL.GP.empty()) {
        Pdf->Line(465, Y + 1, GPRight, Y + 1, IsTotal ? 0.9f : 0.5f, 0);
        Pdf->TextRight(GPRight, B, LL.GP, pfBold, Fs, 0);
        if (IsTotal) {
          Pdf->Line(465, B + 4, GPRight, B + 4, 0.5f, 0);
          Pdf->Line(465, B + 5.5f, GPRight, B + 5.5f, 0.5f, 0);
        }
      } else if (LL.Blank) {
        Pdf->Line(460, B + 2, GPRight, B + 2, IsTotal ? 0.8f : 0.5f, 0.3f);
        if (IsTotal) Pdf->Line(460, B + 4, GPRight, B + 4, 0.8f, 0.3f);
      }
      DrawRemark(LL.Remark, TextLeft, B, 355);
      break;
    }
    case lkDiscount: {
      // Plain, without the rule of a sum: the step between two sums.
      const float B = Y + 11;
      Pdf->TextOut(TextLeft, B, LL.Lbl, pfRegular, 9, 0, false);
      Pdf->TextRight(GPRight, B, LL.GP, pfRegular, 9, 0);
      break;
    }
    case lkRow: {
      const TPdfFont F = LL.Bold ? pfBold : pfRegular;
      const float B = Y + 12;
      Pdf->TextOut(LL.Indent + MarginLeft, B, LL.OZ, F, 9, 0, false);
      if (LL.NumberOnly) break;
      Pdf->TextOut(LL.Indent + TextLeft, B, TPdfDocument::FitText(LL.Lbl, F, 9, 355 - LL.Indent),
                   F, 9, 0, false);
      if (!LL.GP.empty())
        Pdf->TextRight(GPRight, B, LL.GP, F, 9, 0);
      else if (LL.Blank)
        Pdf->Line(460, B + 2, GPRight, B + 2, 0.5f, 0.45f);
      if (!LL.FieldGP.empty()) AddPriceField(LL.FieldGP, LL.CalcGP, 460, B, 90);
      DrawRemark(LL.Remark, LL.Indent + TextLeft, B, 355 - LL.Indent);
      if (!LL.Blank) Pdf->Line(MarginLeft, Y + LL.H, MarginRight, Y + LL.H, 0.2f, 0.75f);
      break;
    }
  }
}

void TReport::DrawRemark(const std::u16string& Remark, float X, float Baseline, float MaxW) {
  if (Remark.empty()) return;
  Pdf->TextOut(X, Baseline + RemarkH, TPdfDocument::FitText(Remark, pfItalic, 8, MaxW), pfItalic,
               8, 0.3f, false);
}

TPdfField& TReport::AddPriceField(const std::u16string& Name, const std::u16string& Calc, float X,
                                  float Baseline, float W) {
  // From 9.5 points above the baseline to 3 below, over the write-in rule of the line.
  TPdfField& F = Pdf->AddTextField(Name, X, Baseline - 9.5f, W, 12.5f);
  F.Align = 2;
  // Every calculation runs in a function of its own, so its short names (d, n, s, i, ...)
  // stay local. Declared at the top level they land in the viewer's one global scope, and a
  // viewer with global constants of the same names refuses the whole script: the minified
  // pdf.js sandbox has top-level constants d, e, i, ... and calculated nothing at all.
  if (!Calc.empty()) F.Calc = u"(function(){" + Calc + u"}).call(this);";
  // A calculated field is read-only and plain; an input shows its background.
  F.ReadOnly = !Calc.empty();
  F.Background = Calc.empty();
  F.Format = PriceFormat;
  F.Keystroke = PriceKeystroke;
  return F;
}

} // namespace quendal
