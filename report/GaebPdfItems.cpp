// The body of the bill: every area, position and note in document order, the area sums and,
// in form mode, the names and calculation scripts of the price fields. An area takes its
// field number after its contents, so every sum reads fields that come before it in the
// viewer's calculation order.

#include "report/GaebPdfReport.h"

#include <algorithm>

#include "gaeb/GaebMoney.h"

namespace quendal {

using namespace geo;

const std::u16string_view ScriptPrefix =
    u"var d=this;function n(x){var f=d.getField(x);if(f==null)return null;var v=f.value;"
    u"if(v===\"\"||v===null)return null;if(typeof v!=\"number\"){v=String(v);"
    u"if(v.indexOf(\",\")>=0)v=v.replace(/\\./g,\"\").replace(\",\",\".\");v=parseFloat(v);"
    u"if(isNaN(v))return null;}return v;}";

// g finds the fewest decimals (at most six) that give the number back, so that a typed 1,005
// is taken as written and not as the double just below it; c rounds such digits to cents and
// m multiplies two digit by digit: MuPDF's scripts have no BigInt, and a double holds only
// about 15 digits of a product.
const std::u16string_view ScriptCents =
    u"function g(v){var j=0,p=1;while(j<6&&Math.round(v*p)/p!==v){j++;p*=10;}"
    u"var n=Math.abs(Math.round(v*p)),a=[];do{var r=n%10;a.unshift(r);n=(n-r)/10;}while(n>0);"
    u"return[v<0,a,j];}"
    u"function c(x){var a=x[1],e=a.length-x[2]+2,n=0,i;"
    u"for(i=0;i<e;i++)n=n*10+(i<a.length?a[i]:0);if(e>=0&&a[e]>=5)n++;return x[0]&&n?-n:n;}";
const std::u16string_view ScriptProduct =
    u"function m(x,y,k){var a=x[1],b=y[1],r=[],i,j;for(i=0;i<a.length+b.length;i++)r.push(0);"
    u"for(i=0;i<a.length;i++)for(j=0;j<b.length;j++)r[i+j+1]+=a[i]*b[j];"
    u"for(i=r.length-1;i>0;i--){r[i-1]+=Math.floor(r[i]/10);r[i]%=10;}"
    u"return c([x[0]!=y[0],r,x[2]+y[2]+k]);}";

namespace {

__extension__ typedef unsigned __int128 TUWide;

// [negative, digits, decimals] as the scripts write a number.
std::u16string ScriptDigits(bool Negative, TUWide Digits, std::int32_t Scale) {
  char16_t Lowest[40];  // 128 bits have at most 39 digits
  int N = 0;
  do {
    Lowest[N++] = char16_t(u'0' + int(Digits % 10));
    Digits /= 10;
  } while (Digits > 0);
  std::u16string R = Negative ? u"[1,[" : u"[0,[";
  while (N > 0) {
    R += Lowest[--N];
    if (N > 0) R += u',';
  }
  return R + u"]," + WholeNumberText(Scale) + u"]";
}

// 100 - Pcnt exactly, the factor of a discount. A percentage with more than 36 decimals lies
// below 10^-19 and leaves every amount in cents as it is.
std::u16string HundredLess(double Pcnt) {
  TDecimal D;
  if (!ToDecimal(Pcnt, D) || D.Scale > 36) return ScriptDigits(false, 100, 0);
  TUWide Hundred = 100, P = D.Digits;
  for (std::int32_t I = 0; I < D.Scale; ++I) Hundred *= 10;  // to the percentage's decimals
  for (std::int32_t I = D.Scale; I < 0; ++I) P *= 10;        // a whole percentage
  const std::int32_t Scale = std::max(D.Scale, 0);
  if (D.Negative) return ScriptDigits(false, Hundred + P, Scale);
  return Hundred >= P ? ScriptDigits(false, Hundred - P, Scale)
                      : ScriptDigits(true, P - Hundred, Scale);
}

// The unit-price field times the quantity, less the position's discount, in exact cents;
// empty while no price is typed.
std::u16string PositionScript(const std::u16string& FieldEP, double Menge, double Pcnt) {
  std::u16string Amount = u"m(g(e)," + ScriptDecimal(Menge) + u",0)";
  if (Pcnt != 0) Amount = u"m(g(" + Amount + u"/100)," + HundredLess(Pcnt) + u",2)";
  return std::u16string(ScriptPrefix) + std::u16string(ScriptCents) +
         std::u16string(ScriptProduct) + u"var e=n(\"" + FieldEP +
         u"\");event.value=(e===null)?\"\":" + Amount + u"/100;";
}

// The first long-text paragraph often repeats the short text; it is not printed twice.
bool RepeatsShortText(const TRichPara& P, std::u16string_view Kurztext) {
  return SameTextAscii(Trim(P.PlainText()), Trim(Kurztext));
}

} // namespace

std::u16string ScriptDecimal(double V) {
  TDecimal D;
  ToDecimal(V, D);
  return ScriptDigits(D.Negative, D.Digits, D.Scale);
}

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
  const TDiscountSteps Steps = Prices ? Item.DiscountSteps() : TDiscountSteps();
  if (Prices)
    L.GP = FmtCents(Steps.Sum);
  else
    L.Blank = true;
  if (FormMode) {
    L.FieldGP = u"Summe_" + WholeNumberText(++SumNo);
    L.CalcGP = SumScript(FieldNamesOf(Item.Children));
    ItemField.emplace(&Item, L.FieldGP);
  }
  // A discount of the area follows its sum, down to the amount the area counts with.
  if (Prices && Item.Discount.Any()) {
    AddDiscountLines(Item.Discount, Steps, Lines);
    TLL& Final = Lines.emplace_back();
    Final.Kind = lkSum;
    Final.H = 22;
    std::u16string Label = Item.OZ.empty() ? u"Summe" : u"Summe " + Item.OZ;
    Label += Steps.Final > Steps.Sum ? u" nach Aufschlag" : u" nach Nachlass";
    Final.Lbl = TPdfDocument::FitText(Blanked(Label), pfBold, 9, 355);
    Final.GP = FmtCents(Steps.Final);
  }
  // An alternative area says so under the amount it would add.
  if (std::u16string Remark = AlternativeRemark(Item); !Remark.empty()) {
    Lines.back().Remark = std::move(Remark);
    Lines.back().H += RemarkH;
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
  Q.Lbl = PositionLabel(Item);

  if (FormMode) {
    // An excluded position uses up its number but counts in no sum: it gets no total field.
    const std::u16string No = WholeNumberText(++PosNo);
    Q.FieldEP = u"EP_" + No;
    if (!Item.Excluded) {
      Q.FieldGP = u"GP_" + No;
      // Without a quantity the bidder types the total; the sums take it up all the same.
      if (Item.HasMenge) Q.CalcGP = PositionScript(Q.FieldEP, Item.Menge, Item.Discount.Pcnt);
      ItemField.emplace(&Item, Q.FieldGP);
    }
  }
  SetWideNumberApart(Lines);
  EmitBlock(Lines, false);
  Y += 9;
}

std::u16string TReport::PositionLabel(const TGaebItem& Item) const {
  std::u16string L;
  auto Add = [&L](const std::u16string& S) {
    if (S.empty()) return;
    if (!L.empty()) L += u", ";
    L += S;
  };
  Add(Item.Bedarf);
  Add(Item.PosLabel);
  if (Item.NotAppl) Add(u"entfällt");
  if (Item.Discount.Pcnt != 0) Add(PercentLabel(Item.Discount.Pcnt));
  if (Item.HasMarkup && Item.HasITMarkup)
    Add(u"Zuschlag " + FmtPercent(Item.Markup) + u" % auf " + FmtCents(AmountCents(Item.ITMarkup)));
  return Blanked(L);
}

std::u16string TReport::AlternativeRemark(const TGaebItem& Area) const {
  if (Area.Kind != gkBereich || !Area.Excluded) return {};
  const TGaebItem* Parent = Area.Parent;
  const std::u16string Sum = !Parent                ? u"Gesamtsumme netto"
                             : Parent->OZ.empty() ? u"der Summe des übergeordneten Bereichs"
                                                  : u"Summe " + Parent->OZ;
  return Blanked(Area.PosLabel + u" \u2013 nicht in " + Sum + u" enthalten");
}

std::u16string TReport::PercentLabel(double Pcnt) const {
  return Pcnt < 0 ? u"Aufschlag " + FmtPercent(-Pcnt) + u" %" : u"Nachlass " + FmtPercent(Pcnt) + u" %";
}

void TReport::AddDiscountLines(const TDiscount& D, const TDiscountSteps& Steps,
                               TLines& Lines) const {
  auto Add = [&](std::u16string Label, std::int64_t Cents) {
    TLL& L = Lines.emplace_back();
    L.Kind = lkDiscount;
    L.H = 16;
    L.Lbl = std::move(Label);
    L.GP = FmtCents(Cents);
  };
  if (D.LumpSum != 0) Add(u"Pauschalsumme", Steps.LumpSum);
  if (D.Pcnt != 0) Add(PercentLabel(D.Pcnt), Steps.ByPcnt);
  if (D.Amt != 0) Add(D.Amt < 0 ? u"Aufschlag" : u"Nachlass", Steps.ByAmt);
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
  // An alternative area has a sum field of its own, which its parent's sum leaves out.
  for (const auto& Item : Items)
    if (auto It = ItemField.find(Item.get()); It != ItemField.end() && !Item->Excluded)
      Names.push_back(It->second);
  return Names;
}

std::u16string TReport::SumScript(const std::vector<std::u16string>& Names) {
  // Every field in whole cents, as the bill's own sums are reckoned.
  std::u16string S(ScriptPrefix);
  S += ScriptCents;
  S += u"var s=0,a=false,f=[";
  for (std::size_t I = 0; I < Names.size(); ++I) {
    if (I > 0) S += u',';
    S += u'"' + Names[I] + u'"';
  }
  S += u"];for(var i=0;i<f.length;i++){var v=n(f[i]);if(v!==null){s+=c(g(v));a=true;}}"
       u"event.value=a?s/100:\"\";";
  return S;
}

} // namespace quendal
