#pragma once
// Amounts in whole cents, reckoned from the numbers as a bill writes them. A file writes
// 1.005 and means one thousand and five thousandths; the double that holds it lies just
// below, and rounding the double would give 1,00 where a commercial reader expects 1,01. So
// every number is taken back to the shortest decimal that reads as its double, and products,
// percentages and their rounding are done in exact integer arithmetic.

#include <cstdint>

namespace quendal {

// A sum of cents that no bill can make overflow: 128 bits hold 10^38, a bill's positions at
// most 10^14 cents each.
__extension__ typedef __int128 TWideCents;

// A finite double as its shortest decimal: Digits x 10^-Scale, with the sign apart.
struct TDecimal {
  std::uint64_t Digits = 0;
  std::int32_t Scale = 0;
  bool Negative = false;
};

// False for infinities and NaN.
bool ToDecimal(double V, TDecimal& D);

// A x B x 10^-Shift in cents, rounded half away from zero. False when the value is not finite
// or too large for 128 bits.
bool ProductCents(double A, double B, std::int32_t Shift, TWideCents& Cents);

// An amount in cents with Pcnt per cent taken off (a negative Pcnt adds), that is
// Cents x (1 - Pcnt / 100), rounded half away from zero. False when Pcnt is not finite or
// the result is too large for 128 bits.
bool LessPercent(TWideCents Cents, double Pcnt, TWideCents& Result);

} // namespace quendal
