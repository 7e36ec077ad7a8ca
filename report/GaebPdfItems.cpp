// The body of the bill: every area, position and note in document order, the area sums and,
// in form mode, the names and calculation scripts of the price fields. An area takes its
// field number after its contents, so every sum reads fields that come before it in the
// viewer's calculation order.

#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

const std::u16string_view ScriptPrefix =
    u"var d=this;function n(x){var f=d.getField(x);if(f==null)return null;var v=f.value;"
    u"if(v===\"\"||v===null)return null;if(typeof v!=\"number\"){v=String(v);"
    u"if(v.indexOf(\",\")>=0)v=v.replace(/\\./g,\"\").replace(\",\",\".\");v=parseFloat(v);"
    u"if(isNaN(v))return null;}return v;}";

namespace {

// The unit-price field times the quantity, rounded to cents; empty while no price is typed.
std::u16string PositionScript(const std::u16string& FieldEP, double Menge) {
  return std::u16string(ScriptPrefix) + u"var e=n(\"" + FieldEP +
         u"\");event.value=(e===null)?\"\":Math.round(e*" +
         FormatFloat(u"0.######", Menge, InvariantFormat) + u"*100)/100;";
}

// The first long-text paragraph often repeats the short text; it is not printed twice.
bool RepeatsShortText(const TRichPara& P, std::u16string_view Kurztext) {
  return SameTextAscii(Trim(P.PlainText()), Trim(Kurztext));
}

} // namespace

void TReport::EmitItems(const TItemList& Items, std::int32_t Level) {
  for (const auto& Item : Items) {
    switch (Item->Kind) {
      case gkBereich: EmitArea(*Item, Level); break;
      case gkPosition: EmitPosition(*Item); break;
      case gkHinweis: EmitNote(*Item); break;
    }
  }
}

void TReport::EmitArea(const TGaebItem& Item, std::int32_t Level) {
  EmitHeading(Item.OZ, Item.Kurztext, Level == 0 ? 10.5f : 9.5f);
  EmitItems(Item.Children, Level + 1);

  TLines Lines(1);
  TLL& L = Lines[0];
  L.Kind = lkSum;
  L.H = 22;
  L.Lbl = TPdfDocument::FitText(Blanked(u"Summe " + Item.OZ + u" " + Item.Kurztext), pfBold, 9, 355);
  if (Prices)
    L.GP = FmtCents(Item.TotalCents());
  else
    L.Blank = true;
  if (FormMode) {
    L.FieldGP = u"Summe_" + WholeNumberText(++SumNo);
    L.CalcGP = SumScript(FieldNamesOf(Item.Children));
    ItemField.emplace(&Item, L.FieldGP);
  }
  EmitBlock(Lines, false);
  Y += 14;
}

void TReport::EmitPosition(const TGaebItem& Item) {
  PictureOwner = Item.OZ.empty() ? u"Position" : u"Position " + Blanked(Item.OZ);
  TLines Lines;
  // Room for a typical position's lines at once: a layout line is large, and growing the list
  // line by line moved every line several times.
  Lines.reserve(16);
  std::u16string OZ = Blanked(Item.OZ);
  if (!Item.Kurztext.empty())
    LayoutText(Item.Kurztext, TRunStyle{rsBold}, Lines, OZ, TextLeft, TextColumnW, 9);

  std::span<const TRichPara> Long = Item.Langtext;
  if (!Long.empty() && !Item.Kurztext.empty() && RepeatsShortText(Long.front(), Item.Kurztext))
    Long = Long.subspan(1);
  if (!Long.empty()) {
    if (!Item.Kurztext.empty()) {
      TLL& Gap = Lines.emplace_back();
      Gap.Kind = lkGap;
      Gap.H = 3;
    }
    LayoutParas(Long, Lines, OZ, TextLeft, TextColumnW, 9);
  }

  TLL& Q = Lines.emplace_back();
  Q.Kind = lkQty;
  Q.H = 19.52f;
  Q.OZ = std::move(OZ);  // still set only when no text line took it
  if (Item.HasMenge) Q.Menge = FmtQty(Item.Menge);
  Q.ME = UnitText(Item.ME);
  if (Item.HasEP) Q.EP = FmtPrice(Item.EP);
  if (std::int64_t Total = 0; Item.PosTotalCents(Total)) Q.GP = FmtCents(Total);
  Q.Blank = !Prices;
  Q.NoGP = Item.Excluded;
  Q.Lbl = Item.Bedarf;
  if (!Q.Lbl.empty() && !Item.PosLabel.empty()) Q.Lbl += u", ";
  Q.Lbl += Item.PosLabel;
  Q.Lbl = Blanked(Q.Lbl);

  if (FormMode) {
    // An excluded position uses up its number but counts in no sum: it gets no total field.
    const std::u16string No = WholeNumberText(++PosNo);
    Q.FieldEP = u"EP_" + No;
    if (!Item.Excluded) {
      Q.FieldGP = u"GP_" + No;
      // Without a quantity the bidder types the total; the sums take it up all the same.
      if (Item.HasMenge) Q.CalcGP = PositionScript(Q.FieldEP, Item.Menge);
      ItemField.emplace(&Item, Q.FieldGP);
    }
  }
  SetWideNumberApart(Lines);
  EmitBlock(Lines, false);
  Y += 9;
}

void TReport::EmitNote(const TGaebItem& Item) {
  PictureOwner = u"Hinweis";
  TLines Lines;
  std::u16string NoOZ;  // notes never show an ordinal number
  if (!Item.Kurztext.empty())
    LayoutText(Item.Kurztext, TRunStyle{rsBold}, Lines, NoOZ, TextLeft, TextColumnW, 9);
  LayoutParas(Item.Langtext, Lines, NoOZ, TextLeft, TextColumnW, 9);
  if (!Lines.empty()) EmitBlock(Lines, false);
  Y += 10;
}

std::vector<std::u16string> TReport::FieldNamesOf(const TItemList& Items) const {
  std::vector<std::u16string> Names;
  for (const auto& Item : Items)
    if (auto It = ItemField.find(Item.get()); It != ItemField.end()) Names.push_back(It->second);
  return Names;
}

std::u16string TReport::SumScript(const std::vector<std::u16string>& Names) {
  std::u16string S(ScriptPrefix);
  S += u"var s=0,a=false,f=[";
  for (std::size_t I = 0; I < Names.size(); ++I) {
    if (I > 0) S += u',';
    S += u'"' + Names[I] + u'"';
  }
  S += u"];for(var i=0;i<f.length;i++){var v=n(f[i]);if(v!==null){s+=v;a=true;}}"
       u"event.value=a?Math.round(s*100)/100:\"\";";
  return S;
}

} // namespace quendal
