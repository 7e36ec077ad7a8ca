#pragma once
// The one clock of the PDF files: the creation date in the file's information and the date the
// report prints in its footers both come from here, so a test can fix it and compare whole
// files. The program always runs on the system clock.

#include <ctime>
#include <string>

namespace quendal {

std::time_t PdfClockNow();
// Fixes the clock at T (seconds since the epoch); 0 hands it back to the system clock.
void SetPdfClock(std::time_t T);

// Local calendar time of T through localtime_r (never the shared static buffer).
std::tm LocalTime(std::time_t T);

} // namespace quendal
