#include "gaeb/GaebMoney.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace quendal {

namespace {

__extension__ typedef unsigned __int128 TUWide;

constexpr TUWide MaxWide = (TUWide(1) << 127) - 1;  // the largest TWideCents
constexpr std::int32_t MaxPow10 = 38;               // 10^38 is the largest power of ten below it

TUWide Pow10(std::int32_t N) {
  TUWide P = 1;
  for (std::int32_t I = 0; I < N; ++I) P *= 10;
  return P;
}

// Magnitude x 10^Up, false when beyond MaxWide.
bool ScaleUp(TUWide Magnitude, std::int32_t Up, TUWide& Out) {
  if (Magnitude == 0) {
    Out = 0;
    return true;
  }
  if (Up > MaxPow10) return false;
  const TUWide P = Pow10(Up);
  if (Magnitude > MaxWide / P) return false;
  Out = Magnitude * P;
  return true;
}

// A number of up to 192 bits in three words, the lowest first: the product of a sum in cents
// and a percentage's digits, which 128 bits do not always hold.
using TWords = std::array<std::uint64_t, 3>;
constexpr std::int32_t MaxPow10Word = 19;  // 10^19 is the largest power of ten in one word

TWords Times(TUWide A, std::uint64_t B) {
  const TUWide Low = TUWide(std::uint64_t(A)) * B;
  const TUWide High = TUWide(std::uint64_t(A >> 64)) * B + (Low >> 64);
  return {std::uint64_t(Low), std::uint64_t(High), std::uint64_t(High >> 64)};
}

void Shift1(TWords& X) {
  X[2] = X[2] << 1 | X[1] >> 63;
  X[1] = X[1] << 1 | X[0] >> 63;
  X[0] <<= 1;
}

bool IsZero(const TWords& X) { return (X[0] | X[1] | X[2]) == 0; }

// X divided by D in place, rounded down; the remainder.
std::uint64_t DivideBy(TWords& X, std::uint64_t D) {
  TUWide Rest = 0;
  for (int I = 2; I >= 0; --I) {
    const TUWide Cur = Rest << 64 | X[std::size_t(I)];
    X[std::size_t(I)] = std::uint64_t(Cur / D);
    Rest = Cur % D;
  }
  return std::uint64_t(Rest);
}

} // namespace

bool ToDecimal(double V, TDecimal& D) {
  D = TDecimal();
  if (!std::isfinite(V)) return false;
  // Scientific notation gives the shortest digits in one shape: "-1.2345e-07", "5e+00".
  char Buf[64];
  const auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::scientific);
  if (Ec != std::errc()) return false;
  const char* P = Buf;
  if (*P == '-') {
    D.Negative = true;
    ++P;
  }
  std::int32_t Fraction = 0;
  bool AfterPoint = false;
  for (; P != End && *P != 'e'; ++P) {
    if (*P == '.') {
      AfterPoint = true;
      continue;
    }
    D.Digits = D.Digits * 10 + std::uint64_t(*P - '0');  // at most 17 digits
    Fraction += AfterPoint;
  }
  std::int32_t Exponent = 0;
  if (P != End && *++P == '+') ++P;
  std::from_chars(P, End, Exponent);
  D.Scale = Fraction - Exponent;
  if (D.Digits == 0) D = TDecimal();  // no negative zero
  return true;
}

bool ProductCents(double A, double B, std::int32_t Shift, TWideCents& Cents) {
  Cents = 0;
  TDecimal DA, DB;
  if (!ToDecimal(A, DA) || !ToDecimal(B, DB)) return false;
  // Two numbers of at most 17 digits: the product stays below 10^34.
  const TUWide N = TUWide(DA.Digits) * DB.Digits;
  // N x 10^-Down is the amount in cents.
  const std::int32_t Down = DA.Scale + DB.Scale + Shift - 2;
  TUWide Magnitude = 0;
  if (Down <= 0) {
    if (!ScaleUp(N, -Down, Magnitude)) return false;
  } else if (Down <= MaxPow10) {
    const TUWide P = Pow10(Down);
    Magnitude = N / P;
    const TUWide R = N % P;
    if (R >= P - R) ++Magnitude;  // half a cent or more goes away from zero
  }  // beyond 10^38 the product is far below half a cent
  Cents = DA.Negative != DB.Negative ? -TWideCents(Magnitude) : TWideCents(Magnitude);
  return true;
}

bool LessPercent(TWideCents Cents, double Pcnt, TWideCents& Result) {
  Result = Cents;
  TDecimal D;
  if (!ToDecimal(Pcnt, D)) return false;
  // The part taken off is Cents x Digits x 10^-Down, with the sign Off.
  const std::int32_t Down = D.Scale + 2;
  const TWideCents Off = (Cents < 0) != D.Negative ? -1 : 1;
  const TUWide Magnitude = Cents < 0 ? -TUWide(Cents) : TUWide(Cents);
  if (Down <= 0) {
    TUWide Part;
    if (__builtin_mul_overflow(Magnitude, TUWide(D.Digits), &Part) ||
        !ScaleUp(Part, -Down, Part) || Part > MaxWide)
      return false;
    return !__builtin_sub_overflow(Cents, Off * TWideCents(Part), &Result);
  }
  // Twice the product, to see the half cent: at most 2^127 x 10^17 x 2 < 2^185.
  TWords X = Times(Magnitude, D.Digits);
  Shift1(X);
  bool Rest = false;
  for (std::int32_t Left = Down; Left > 0 && !IsZero(X); Left -= MaxPow10Word) {
    const std::int32_t Chunk = std::min(Left, MaxPow10Word);
    Rest = DivideBy(X, std::uint64_t(Pow10(Chunk))) != 0 || Rest;
  }
  // X is now twice the part taken off, rounded down: its lowest bit tells whether half a cent
  // or more is left over, Rest whether more than that.
  if (X[2] != 0) return false;
  const TUWide Twice = TUWide(X[1]) << 64 | X[0];
  const TUWide Whole = Twice >> 1;
  if (Whole > MaxWide) return false;
  TWideCents W;
  if (__builtin_sub_overflow(Cents, Off * TWideCents(Whole), &W)) return false;
  // The exact value is W - Off x F with F the fraction left, below 1.
  TWideCents Step = 0;
  if ((Twice & 1) != 0) {
    if (Rest) {
      Step = -Off;  // more than half
    } else {
      // Exactly half way: away from zero, judged on W - Off / 2.
      const bool Positive = W > 0 || (W == 0 && Off < 0);
      Step = Positive ? (Off > 0 ? 0 : 1) : (Off > 0 ? -1 : 0);
    }
  }
  return !__builtin_add_overflow(W, Step, &Result);
}

} // namespace quendal
