// The opening of the report: the project block under the first page header, the shaded
// headings that open the remarks, every area and the summary, and the preliminary remarks.

#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

namespace {

const std::u16string_view Dash = u" \u2013 ";

} // namespace

void TReport::EmitProjectBlock() {
  Y = 86;
  Pdf->TextOut(MarginLeft, Y + 17, u"Leistungsverzeichnis", pfBold, 18, 0, false);
  Y += 28;
  Pdf->TextOut(MarginLeft, Y + 11, PhaseName(Doc.DP), pfRegular, 11, 0.35f, false);
  Y += 26;

  std::u16string Project = Doc.PrjBez.empty() ? Doc.PrjName : Doc.PrjBez;
  if (!Doc.PrjBez.empty() && !Doc.PrjName.empty()) Project += u" (" + Doc.PrjName + u")";
  const std::u16string LV =
      Doc.LVName.empty() ? Doc.LVBez : Doc.LVName + std::u16string(Dash) + Doc.LVBez;
  std::u16string Client;
  for (std::size_t I = 0; I < Doc.AGAdresse.size(); ++I) {
    if (I > 0) Client += u'\n';
    Client += Doc.AGAdresse[I];
  }
  std::u16string Format = Doc.SourceFormat;
  if (!Doc.DP.empty()) Format += u", DA " + Doc.DP + std::u16string(Dash) + PhaseName(Doc.DP);

  TLines Lines;
  // One row: the value wrapped in the value column, one wrapped text per line of the value,
  // the caption on the row's first line, a small gap below.
  auto AddProjectField = [&](std::u16string_view Caption, std::u16string_view Value) {
    if (Trim(Value).empty()) return;
    const std::size_t N = Lines.size();
    // Every line feed starts a line; empty parts keep their line, also after a final one.
    std::size_t Start = 0;
    for (;;) {
      const std::size_t End = Value.find(u'\n', Start);
      std::u16string NoOZ;
      LayoutText(Value.substr(Start, End == Value.npos ? Value.npos : End - Start), TRunStyle{},
                 Lines, NoOZ, 160, 390, 9.5f);
      if (End == Value.npos) break;
      Start = End + 1;
    }
    Lines[N].Lbl = Caption;
    TLL& Gap = Lines.emplace_back();
    Gap.Kind = lkGap;
    Gap.H = 4;
  };
  AddProjectField(u"Projekt", Project);
  AddProjectField(u"Leistungsverzeichnis", LV);
  AddProjectField(u"Auftraggeber", Client);
  AddProjectField(u"Vergabenummer", Doc.VergNr);
  AddProjectField(u"Datum", Doc.LVDatum);
  AddProjectField(u"Währung", Doc.Waehrung);
  AddProjectField(u"Datenformat", Format);
  AddProjectField(u"Erstellt mit", Doc.ProgSystem);
  AddProjectField(u"Quelldatei", SourceName);
  EmitBlock(Lines, false);

  Y += 6;
  Pdf->Line(MarginLeft, Y, MarginRight, Y, 0.8f, 0);
  Y += 16;
}

void TReport::EmitHeading(const std::u16string& OZ, const std::u16string& Text, float Size) {
  TLines Lines;
  std::u16string Number = Blanked(OZ);
  LayoutText(Text, TRunStyle{rsBold}, Lines, Number, TextLeft, TextColumnW, Size);
  for (TLL& L : Lines) {
    L.Kind = lkHead;
    L.H = static_cast<float>(LineFactor * Size + 5);
  }
  SetWideNumberApart(Lines);
  float Total = 0;
  for (const TLL& L : Lines) Total += L.H;
  // A heading stays on a page only with at least 60 points below it; at the top of a page a
  // new one would gain nothing.
  if (Y + Total + 60 > ContentBottom && !AtTopOfPage(Y)) StartPage();
  EmitBlock(Lines, false);
  Y += 7;
}

void TReport::EmitPreamble() {
  if (Doc.Vorbemerkungen.empty()) return;
  EmitHeading({}, u"Vorbemerkungen", 10.5f);
  PictureOwner = u"Vorbemerkungen";
  TLines Lines;
  std::u16string NoOZ;
  LayoutParas(Doc.Vorbemerkungen, Lines, NoOZ, TextLeft, TextColumnW, 9);
  EmitBlock(Lines, false);
  Y += 14;
}

} // namespace quendal
