/*
 * Keeps one settable clock in an atomic: PdfClockNow returns the fixed time, or the system time
 * while it is 0.
 */
#include "pdf/PdfClock.h"

#include <atomic>

namespace quendal {

namespace {
std::atomic<std::time_t> FixedTime{0};
}

std::time_t PdfClockNow() {
  const std::time_t T = FixedTime.load(std::memory_order_relaxed);
  return T != 0 ? T : std::time(nullptr);
}

void SetPdfClock(std::time_t T) { FixedTime.store(T, std::memory_order_relaxed); }

std::tm LocalTime(std::time_t T) {
  // Zeroed first, so a failed localtime_r returns defined fields.
  std::tm Tm{};
  localtime_r(&T, &Tm);
  return Tm;
}

} // namespace quendal
