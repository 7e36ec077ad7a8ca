#include "gaeb/GaebMoney.h"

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
  // The result is Cents - N x 10^-Down, N = Cents x the percentage's digits.
  TWideCents N;
  if (__builtin_mul_overflow(Cents, TWideCents(D.Digits), &N)) return false;
  if (D.Negative && __builtin_sub_overflow(TWideCents(0), N, &N)) return false;
  const std::int32_t Down = D.Scale + 2;
  if (Down <= 0) {
    const TUWide Magnitude = N < 0 ? -TUWide(N) : TUWide(N);
    TUWide Up;
    if (!ScaleUp(Magnitude, -Down, Up)) return false;
    const TWideCents Off = N < 0 ? -TWideCents(Up) : TWideCents(Up);
    return !__builtin_sub_overflow(Cents, Off, &Result);
  }
  // |N| < 2^127 < 10^39: beyond 10^38 the part taken off stays below half a cent.
  if (Down > MaxPow10) return true;
  const TWideCents P = TWideCents(Pow10(Down));
  const TWideCents R = N % P;  // N = Q x P + R, R with the sign of N
  TWideCents W;
  if (__builtin_sub_overflow(Cents, N / P, &W)) return false;
  // The exact value is W - R / P, between W - 1 and W + 1.
  int Step = 0;
  if (R != 0) {
    const TUWide Twice = 2 * (R < 0 ? -TUWide(R) : TUWide(R));
    if (Twice > TUWide(P)) {
      Step = R > 0 ? -1 : 1;
    } else if (Twice == TUWide(P)) {
      // Exactly half way: away from zero.
      const bool Positive = W > 0 || (W == 0 && R < 0);
      if (R > 0) Step = Positive ? 0 : -1;
      else Step = Positive ? 1 : 0;
    }
  }
  return !__builtin_add_overflow(W, TWideCents(Step), &Result);
}

} // namespace quendal
