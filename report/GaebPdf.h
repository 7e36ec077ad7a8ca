#pragma once
// The bill-of-quantities report: lays one loaded bill out on A4 pages and writes the PDF.

#include <string>

#include "gaeb/GaebModel.h"

namespace quendal {

// Writes the whole report of Doc to FileName. SourceName is the GAEB file's name, printed in
// the project block and in every footer. FormMode asks for the fillable form; it has no
// effect on a bill with prices. The document is only read. Nothing reaches the disk before
// the report is complete; a file that cannot be created raises EFCreateError, every other
// failure Exception with a German message.
void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode);

} // namespace quendal
