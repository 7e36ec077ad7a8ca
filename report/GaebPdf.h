#pragma once
// The bill-of-quantities report: lays one loaded bill out on A4 pages and writes the PDF.

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "gaeb/GaebModel.h"

namespace quendal {

// What an export noticed without stopping for it.
struct TExportNotes {
  // Every picture that could not be used and is printed as "[Grafik nicht darstellbar]", by
  // where it stands, in reading order: "Position 01.0020 (Seite 3)", "Hinweis (Seite 5)",
  // "Vorbemerkungen (Seite 1)".
  std::vector<std::u16string> LostPictures;
};

// Writes the whole report of Doc to FileName. SourceName is the GAEB file's name, printed in
// the project block and in every footer. FormMode asks for the fillable form; it has no
// effect on a bill with prices. The document is only read. Nothing reaches the disk before
// the report is complete; a file that cannot be created raises EFCreateError, every other
// failure Exception with a German message.
//
// A file size limit of the process (RLIMIT_FSIZE) never ends the caller here, whatever its
// action for SIGXFSZ (the default one ends the process): while the PDF is written, that
// signal is blocked in the calling thread, so a write beyond the limit fails with EFBIG and
// ends in the Exception "… konnte nicht vollständig geschrieben werden: Die Datei wird zu
// groß.", followed, where a file of that name was there before, by "Die bisherige Datei ist
// unverändert erhalten." A PDF to be written in place (its folder may not be written to) is
// refused before a byte changes when it is larger than the limit; one written anew is dropped.
// Afterwards the thread's signal mask is as it was, and a SIGXFSZ the writes raised is no
// longer pending (one that was pending before stays). Other threads are not covered: one that
// writes files at the same time keeps its own mask, so its caller sees to SIGXFSZ there.
void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode);
// The same; once the PDF is written, Notes holds what the export noticed.
void ExportPdf(const TGaebDoc& Doc, const std::u16string& FileName,
               const std::u16string& SourceName, bool FormMode, TExportNotes& Notes);

// The one warning about the pictures of Notes printed as "[Grafik nicht darstellbar]", or
// empty when there are none: how many, then where each one stands. Every place is named; with
// Named, only the first Named places, followed by how many more ("… und 5 weitere.").
std::u16string LostPicturesWarning(const TExportNotes& Notes,
                                   std::size_t Named = std::numeric_limits<std::size_t>::max());
// The places alone, one a line: the whole list, for where a shortened warning points to.
std::u16string LostPicturesList(const TExportNotes& Notes);
// In short, for a status line: how many, then the first ten places and how many more.
std::u16string LostPicturesStatus(const TExportNotes& Notes);

} // namespace quendal
