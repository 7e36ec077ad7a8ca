// The report's driver and page frame: ExportPdf with the warning about pictures it could not
// print, the order of the passes, the header drawn on every new page, the footers drawn once
// the page count is known, and the number and unit texts that all passes share.

#include "report/GaebPdf.h"

#include <algorithm>
#include <cstdio>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebFile.h"

#include "pdf/PdfClock.h"
#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

namespace {

// The bill is never lost to its own PDF: a target that is the file the bill was read from, by
// its own name or through any link, is refused before anything is written; so is a target at
// a name the bill was read through, where an editor may have saved a new version since.
void RefuseSourceAsTarget(const TGaebDoc& Doc, const std::u16string& FileName) {
  if (!IsSameFile(FileName, Doc.Source) && !WasReadThrough(FileName, Doc.Source)) return;
  throw Exception(u"Die PDF-Datei \u201E" + FileName +
                  u"\u201C ist die GAEB-Datei, aus der sie erzeugt wird, und wird nicht "
                  u"überschrieben. Bitte wählen Sie einen anderen Namen für die PDF-Datei.");
}

} // namespace

void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode) {
  TExportNotes Notes;
  ExportPdf(Doc, FileName, SourceName, FormMode, Notes);
}

void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode, TExportNotes& Notes) {
  // A bill too big for the memory ends like every other failure: with a German message.
  GuardUserErrors([&] {
    RefuseSourceAsTarget(Doc, FileName);
    TReport Report(Doc, SourceName, FormMode);
    Report.Execute(FileName);
    Notes.LostPictures = Report.LostPictures();
  });
}

namespace {

// The places of the pictures printed as the placeholder, joined: the first Named of them, then
// how many more.
std::u16string LostPicturePlaces(const TExportNotes& Notes, std::size_t Named) {
  const std::size_t N = Notes.LostPictures.size();
  std::u16string S;
  for (std::size_t I = 0; I < std::min(N, Named); ++I) {
    if (I > 0) S += u", ";
    S += Notes.LostPictures[I];
  }
  if (N > Named) S += u" und " + WholeNumberText(static_cast<std::int64_t>(N - Named)) + u" weitere";
  return S;
}

} // namespace

std::u16string LostPicturesWarning(const TExportNotes& Notes, std::size_t Named) {
  const std::size_t N = Notes.LostPictures.size();
  if (N == 0) return {};
  return WholeNumberText(static_cast<std::int64_t>(N)) +
         (N == 1 ? u" Grafik konnte nicht dargestellt werden und steht"
                 : u" Grafiken konnten nicht dargestellt werden und stehen") +
         u" im PDF als \u201E" + std::u16string(PicturePlaceholder) + u"\u201C: " +
         LostPicturePlaces(Notes, Named) + u".";
}

std::u16string LostPicturesList(const TExportNotes& Notes) {
  std::u16string S;
  for (std::size_t I = 0; I < Notes.LostPictures.size(); ++I) {
    if (I > 0) S += u'\n';
    S += Notes.LostPictures[I];
  }
  return S;
}

std::u16string LostPicturesStatus(const TExportNotes& Notes) {
  const std::size_t N = Notes.LostPictures.size();
  if (N == 0) return {};
  // The line shows only the first few anyway.
  return WholeNumberText(static_cast<std::int64_t>(N)) +
         (N == 1 ? u" Grafik nicht darstellbar: " : u" Grafiken nicht darstellbar: ") +
         LostPicturePlaces(Notes, 10);
}

TReport::TReport(const TGaebDoc& ADoc, const std::u16string& ASource, bool AFormular)
    : Pdf(std::make_unique<TPdfDocument>()), Doc(ADoc), DE(GermanFormat), SourceName(ASource) {
  Prices = Doc.HasPrices();
  // A priced bill has nothing to fill in, so the form option has no effect there.
  FormMode = AFormular && !Prices;
  Cur = Doc.Waehrung.empty() ? u"EUR" : Doc.Waehrung;
  DPText = PhaseName(Doc.DP);
  if (!Doc.DP.empty()) DPText += u" (DA " + Blanked(Doc.DP) + u")";
  LeftTitle =
      TPdfDocument::FitText(Blanked(Doc.PrjBez.empty() ? Doc.PrjName : Doc.PrjBez), pfBold, 9, 240);
  RightTitle = TPdfDocument::FitText(
      Blanked(Doc.LVName.empty() ? Doc.LVBez : u"LV " + Doc.LVName + u" \u2013 " + Doc.LVBez),
      pfBold, 9, 250);
}

TReport::~TReport() = default;

void TReport::Execute(const std::u16string& FileName) {
  Layout();
  Save(FileName);
}

void TReport::Layout() {
  Pdf->Title = std::u16string(Trim(u"LV " + Doc.LVName + u" " + Doc.LVBez));
  Pdf->Subject = std::u16string(Trim(Doc.PrjBez + u" " + DPText));
  Pdf->Creator = u"Quendal der Velmor IT Holmtal GmbH";
  StartPage();
  EmitProjectBlock();
  EmitPreamble();
  EmitItems(Doc.Items, 0);
  EmitSummary();
  DrawFooters();
}

void TReport::Save(const std::u16string& FileName) { Pdf->SaveToFile(FileName); }

void TReport::StartPage() {
  Pdf->AddPage();
  DrawPageHeader();
  Y = ContentTop;
}

void TReport::DrawPageHeader() {
  Pdf->TextOut(MarginLeft, TitleY, LeftTitle, pfBold, 9, 0, false);
  Pdf->TextRight(MarginRight, TitleY, RightTitle, pfBold, 9, 0);

  Pdf->TextOut(MarginLeft, SecondLineY, DPText, pfRegular, 7.5f, 0.4f, false);
  if (!Doc.LVDatum.empty())
    Pdf->TextRight(MarginRight, SecondLineY, u"Stand: " + Blanked(Doc.LVDatum), pfRegular, 7.5f,
                   0.4f);
  Pdf->Line(MarginLeft, HeaderRuleY, MarginRight, HeaderRuleY, 0.8f, 0);

  Pdf->TextOut(MarginLeft, CaptionY, u"OZ", pfBold, 7.5f, 0.3f, false);
  Pdf->TextOut(TextLeft, CaptionY, u"Leistungsbeschreibung", pfBold, 7.5f, 0.3f, false);
  Pdf->TextRight(QtyRight, CaptionY, u"Menge", pfBold, 7.5f, 0.3f);
  Pdf->TextOut(UnitLeft, CaptionY, u"ME", pfBold, 7.5f, 0.3f, false);
  Pdf->TextRight(EPRight, CaptionY, u"EP [" + Cur + u"]", pfBold, 7.5f, 0.3f);
  Pdf->TextRight(GPRight, CaptionY, u"GP [" + Cur + u"]", pfBold, 7.5f, 0.3f);
  Pdf->Line(MarginLeft, CaptionRuleY, MarginRight, CaptionRuleY, 0.3f, 0.5f);
}

void TReport::DrawFooters() {
  const std::int32_t N = Pdf->PageCount();
  // The date is taken once, so every page shows the same one.
  const std::tm Today = LocalTime(PdfClockNow());
  char Date[48];
  std::snprintf(Date, sizeof Date, "%02d.%02d.%04d", Today.tm_mday, Today.tm_mon + 1,
                Today.tm_year + 1900);
  const std::u16string Tail = u"   \u00B7   erstellt am " + Utf8ToUtf16(Date) +
                              u" mit Quendal der Velmor IT Holmtal GmbH";
  // Only the source name gives way: the tail is printed whole, 70 points stay for the
  // page number, and the name keeps at least 60.
  const float NameW = std::max(60.0f, 505.0f - 70.0f - TPdfDocument::TextWidth(Tail, pfRegular, 7));
  const std::u16string Left = TPdfDocument::FitText(Blanked(SourceName), pfRegular, 7, NameW) + Tail;
  for (std::int32_t I = 0; I < N; ++I) {
    Pdf->SelectPage(I);
    Pdf->Line(MarginLeft, FooterRuleY, MarginRight, FooterRuleY, 0.3f, 0.5f);
    Pdf->TextOut(MarginLeft, FooterTextY, Left, pfRegular, 7, 0.4f, false);
    Pdf->TextRight(MarginRight, FooterTextY,
                   u"Seite " + WholeNumberText(I + 1) + u" von " + WholeNumberText(N), pfRegular,
                   7.5f, 0.25f);
  }
}

TPdfFont TReport::FontOf(TRunStyle Style) {
  const bool B = Style.Has(rsBold), I = Style.Has(rsItalic);
  if (B && I) return pfBoldItalic;
  if (B) return pfBold;
  if (I) return pfItalic;
  return pfRegular;
}

std::u16string TReport::FmtMoney(double Value) const { return FormatFloat(u"#,##0.00", Value, DE); }

std::u16string TReport::FmtCents(std::int64_t Cents) const {
  if (Cents > MaxCents || Cents < -MaxCents)
    throw Exception(u"Ein Betrag des Leistungsverzeichnisses ist zu groß für die Ausgabe (ab " +
                    FormatCents(OverCents, DE) + u" " + Cur + u").");
  return FormatCents(Cents, DE);
}

std::u16string TReport::FmtPrice(double Value) const { return FormatFloat(u"#,##0.00#", Value, DE); }

std::u16string TReport::FmtQty(double Value) const { return FormatQuantity(Value); }

std::u16string TReport::FmtPercent(double Value) const {
  return FormatFloat(u"#,##0.00####", Value, DE);
}

std::u16string UnitText(std::u16string_view Unit) {
  if (SameTextAscii(Unit, u"m2")) return u"m\u00B2";
  if (SameTextAscii(Unit, u"m3")) return u"m\u00B3";
  return std::u16string(Unit);
}

} // namespace quendal
