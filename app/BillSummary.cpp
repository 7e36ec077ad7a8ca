/*
 * Builds the window's summary text for a loaded bill: CountItems walks the item tree to fill two
 * counters, which the caller then passes with the document to BillSummary.
 */
#include "app/BillSummary.h"

#include "gaeb/NumFormat.h"

namespace quendal {

namespace {

// Prefers the designation with the name in brackets; for example "Schule" and "S-12" give "Schule
// (S-12)". When one part is empty the other stands alone, so two empty parts give an empty text.
std::u16string ProjectText(const TGaebDoc& Doc) {
  if (Doc.PrjName.empty()) return Doc.PrjBez;
  if (Doc.PrjBez.empty()) return Doc.PrjName;
  return Doc.PrjBez + u" (" + Doc.PrjName + u")";
}

} // namespace

void CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, int& Positions, int& Areas) {
  for (const auto& Item : Items) {
    if (Item->Kind == gkBereich)
      ++Areas;
    else if (Item->Kind == gkPosition)
      ++Positions;
    // Descends into the children of every item, whatever its kind. The counters are only added to
    // and never reset, so the caller starts them at zero.
    CountItems(Item->Children, Positions, Areas);
  }
}

std::u16string BillSummary(const TGaebDoc& Doc, int Positions, int Areas) {
  std::u16string S = u"Projekt: " + ProjectText(Doc);
  S += u"\nLV: " + std::u16string(Trim(Doc.LVName + u" \u2013 " + Doc.LVBez));
  S += u"\nFormat: " + Doc.SourceFormat + u", DA " + Doc.DP + u" \u2013 " + PhaseName(Doc.DP);
  S += u"\n" + WholeNumberText(Positions) + u" Positionen in " + WholeNumberText(Areas) + u" Bereichen";
  if (Doc.HasPrices())
    S += u"  \u00B7  Gesamtsumme netto: " + FormatCents(Doc.TotalCents(), GermanFormat) + u" " +
         Doc.Waehrung + u" (enthält Preise \u2013 ohne Eingabefelder)";
  return S;
}

} // namespace quendal
