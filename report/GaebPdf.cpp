// Report driver (being built): for now one empty page.
#include "report/GaebPdf.h"

#include "pdf/PdfWriter.h"

namespace quendal {

void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode) {
  (void)Doc;
  (void)SourceName;
  (void)FormMode;
  TPdfDocument Pdf;
  Pdf.AddPage();
  Pdf.SaveToFile(FileName);
}

} // namespace quendal
