// The summary ("Zusammenstellung") on a page of its own: every area with its sum, the net
// total and, for a bill without prices, VAT, the gross total and the place-and-signature
// block, as write-in rules or, in form mode, as calculated fields.

#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

namespace {

// Net times rate per cent and net plus VAT, in exact cents like every sum of the form.
const std::u16string_view VatScript =
    u"var b=n(\"Netto\"),p=n(\"USt_Satz\");event.value=(b===null||p===null)?\"\":"
    u"m(g(b),g(p),2)/100;";
const std::u16string_view GrossScript =
    u"var b=n(\"Netto\"),u=n(\"USt\");event.value=(b===null)?\"\":"
    u"(c(g(b))+(u===null?0:c(g(u))))/100;";

// Room the place-and-signature block needs below the totals.
inline constexpr float SignatureNeed = 90;

} // namespace

void TReport::EmitSummary() {
  bool HasArea = false;
  for (const auto& Item : Doc.Items) HasArea = HasArea || Item->Kind == gkBereich;

  StartPage();
  EmitHeading({}, u"Zusammenstellung", 10.5f);

  TLines Lines;
  if (HasArea) AddSummaryRows(Doc.Items, 0, Lines);
  TLL& Gap = Lines.emplace_back();
  Gap.Kind = lkGap;
  Gap.H = 10;

  // The bill's own discount stands right above the net total it leads to.
  if (Prices && Doc.Discount.Any()) {
    const TDiscountSteps Steps = Doc.DiscountSteps();
    TLL& Sub = Lines.emplace_back();
    Sub.Kind = lkSum;
    Sub.H = 22;
    Sub.Lbl = u"Zwischensumme";
    Sub.GP = FmtCents(Steps.Sum);
    AddDiscountLines(Doc.Discount, Steps, Lines);
  }

  TLL& Net = Lines.emplace_back();
  Net.Kind = lkTotal;
  Net.H = 26;
  Net.Lbl = u"Gesamtsumme netto";
  if (Prices)
    Net.GP = FmtCents(Doc.TotalCents());
  else
    Net.Blank = true;
  if (FormMode) {
    Net.FieldGP = u"Netto";
    Net.CalcGP = SumScript(FieldNamesOf(Doc.Items));
  }

  if (!Prices) {
    TLL& Vat = Lines.emplace_back();
    Vat.Kind = lkSum;
    Vat.H = 22;
    Vat.Blank = true;
    if (FormMode) {
      Vat.Lbl = u"zzgl. Umsatzsteuer";
      Vat.FieldRate = u"USt_Satz";
      Vat.FieldGP = u"USt";
      Vat.CalcGP = std::u16string(ScriptPrefix) + std::u16string(ScriptCents) +
                   std::u16string(ScriptProduct) + std::u16string(VatScript);
    } else {
      Vat.Lbl = u"zzgl. Umsatzsteuer  ______ %";
    }
    TLL& Gross = Lines.emplace_back();
    Gross.Kind = lkTotal;
    Gross.H = 26;
    Gross.Blank = true;
    Gross.Lbl = u"Gesamtsumme brutto";
    if (FormMode) {
      Gross.FieldGP = u"Brutto";
      Gross.CalcGP =
          std::u16string(ScriptPrefix) + std::u16string(ScriptCents) + std::u16string(GrossScript);
    }
  }
  EmitBlock(Lines, true);
  if (Prices) return;

  if (Y + SignatureNeed > ContentBottom) StartPage();
  Y += 60;
  Pdf->Line(MarginLeft, Y, 245, Y, 0.5f, 0);
  Pdf->TextOut(MarginLeft, Y + 10, u"Ort, Datum", pfRegular, 7.5f, 0.4f, false);
  if (FormMode) {
    TPdfField& F = Pdf->AddTextField(u"Ort_Datum", MarginLeft, Y - 15, 200, 14);
    F.Background = true;
    F.FontSize = 10;
  }
  Pdf->Line(320, Y, MarginRight, Y, 0.5f, 0);
  Pdf->TextOut(320, Y + 10, u"Unterschrift / Firmenstempel des Bieters", pfRegular, 7.5f, 0.4f,
               false);
}

void TReport::AddSummaryRows(const TItemList& Items, std::int32_t Level, TLines& Lines) {
  for (const auto& Item : Items) {
    if (Item->Kind != gkBereich) continue;
    const float Indent = RowIndent(Level);
    const bool Bold = Level == 0;
    std::u16string OZ = Blanked(Item->OZ);
    if (!NumberFits(OZ, Bold ? pfBold : pfRegular, 9, Indent + MarginLeft, Indent + TextLeft)) {
      for (std::u16string& Piece : NumberPieces(OZ, Bold ? pfBold : pfRegular, 9,
                                                MarginRight - Indent - MarginLeft)) {
        TLL& N = Lines.emplace_back();
        N.Kind = lkRow;
        N.H = static_cast<float>(LineFactor * 9);
        N.OZ = std::move(Piece);
        N.Indent = Indent;
        N.Bold = Bold;
        N.NumberOnly = true;
      }
      OZ.clear();
    }
    TLL& R = Lines.emplace_back();
    R.Kind = lkRow;
    R.H = 17.52f;
    R.OZ = std::move(OZ);
    R.Lbl = Blanked(Item->Kurztext);
    R.Indent = Indent;
    R.Bold = Bold;
    if (Prices)
      R.GP = FmtCents(Item->TotalCents());
    else
      R.Blank = true;
    R.Remark = AlternativeRemark(*Item);
    if (!R.Remark.empty()) R.H += RemarkH;
    if (FormMode) {
      if (auto It = ItemField.find(Item.get()); It != ItemField.end()) {
        R.FieldGP = u"Z_" + It->second;
        R.CalcGP = SumScript({It->second});
      }
    }
    AddSummaryRows(Item->Children, Level + 1, Lines);
  }
}

} // namespace quendal
