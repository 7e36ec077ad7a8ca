#include "gaeb/NumFormat.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace quendal {

namespace {

struct TPicture {
  int MinInt = 0;      // digits always shown before the decimal separator
  bool Group = false;  // thousands separators
  int MinDec = 0;      // decimals always shown
  int MaxDec = 0;      // decimals shown at most
};

TPicture ParsePicture(std::u16string_view P) {
  TPicture R;
  std::size_t I = 0;
  for (; I < P.size() && P[I] != u'.'; ++I) {
    if (P[I] == u'0') ++R.MinInt;
    else if (P[I] == u',') R.Group = true;
    else if (P[I] != u'#') throw std::invalid_argument("unsupported number picture");
  }
  if (I < P.size()) {
    bool Optional = false;
    for (++I; I < P.size(); ++I) {
      if (P[I] == u'0' && !Optional) ++R.MinDec;
      else if (P[I] == u'#') Optional = true;
      else throw std::invalid_argument("unsupported number picture");
      ++R.MaxDec;
    }
  }
  return R;
}

// The exact decimal expansion of a finite, non-negative double: every binary fraction has a
// finite decimal one, with as many decimals as the value has fractional bits (at most 1074).
void ExactDigits(double V, std::string& IntDigits, std::string& FracDigits) {
  IntDigits = "0";
  FracDigits.clear();
  if (V == 0) return;
  int Exp = 0;
  const double F = std::frexp(V, &Exp);  // V = F * 2^Exp, 0.5 <= F < 1
  const auto Mantissa = static_cast<std::uint64_t>(std::ldexp(F, 53));
  const int FracBits = std::max(0, 53 - Exp - std::countr_zero(Mantissa));
  char Buf[1500];  // up to 309 integer digits, the point and 1074 decimals
  const auto Res = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed, FracBits);
  if (Res.ec != std::errc()) throw std::runtime_error("number formatting failed");
  const std::string_view S(Buf, static_cast<std::size_t>(Res.ptr - Buf));
  const std::size_t Dot = S.find('.');
  IntDigits.assign(S.substr(0, Dot));
  if (Dot != std::string_view::npos) FracDigits.assign(S.substr(Dot + 1));
}

// Thousands separators into the integer digits, then the decimals, behind an optional sign.
template <typename TString>
void AppendNumber(TString& Out, bool Negative, std::string_view Int, std::string_view Frac,
                  bool Group, const TFormatSettings& Settings) {
  using TChar = typename TString::value_type;
  if (Negative) Out.push_back(static_cast<TChar>('-'));
  for (std::size_t I = 0; I < Int.size(); ++I) {
    if (Group && I > 0 && (Int.size() - I) % 3 == 0)
      Out.push_back(static_cast<TChar>(Settings.ThousandSeparator));
    Out.push_back(static_cast<TChar>(Int[I]));
  }
  if (!Frac.empty()) {
    Out.push_back(static_cast<TChar>(Settings.DecimalSeparator));
    for (char C : Frac) Out.push_back(static_cast<TChar>(C));
  }
}

template <typename TString>
TString Format(std::u16string_view Picture, double Value, const TFormatSettings& Settings) {
  using TChar = typename TString::value_type;
  const TPicture P = ParsePicture(Picture);
  TString Out;
  if (std::isnan(Value)) {
    for (char C : std::string_view("NAN")) Out.push_back(static_cast<TChar>(C));
    return Out;
  }
  if (std::isinf(Value)) {
    for (char C : std::string_view(Value < 0 ? "-INF" : "INF")) Out.push_back(static_cast<TChar>(C));
    return Out;
  }

  std::string IntDigits, FracDigits;
  ExactDigits(std::fabs(Value), IntDigits, FracDigits);

  // Round to MaxDec decimals, halves away from zero: on the magnitude, the first dropped digit
  // decides alone (5 exactly is the tie, 5 followed by anything is above it).
  const auto Keep = static_cast<std::size_t>(P.MaxDec);
  const bool Up = FracDigits.size() > Keep && FracDigits[Keep] >= '5';
  FracDigits.resize(Keep, '0');
  std::string Digits = IntDigits + FracDigits;
  if (Up) {
    std::size_t I = Digits.size();
    while (I > 0 && Digits[I - 1] == '9') Digits[--I] = '0';
    if (I == 0) {
      Digits.insert(Digits.begin(), '1');
      IntDigits.insert(IntDigits.begin(), '0');  // one integer digit more
    } else {
      ++Digits[I - 1];
    }
  }
  std::string Int = Digits.substr(0, IntDigits.size());
  std::string Frac = Digits.substr(IntDigits.size());

  std::size_t Lead = 0;
  while (Lead < Int.size() && Int[Lead] == '0') ++Lead;
  Int.erase(0, Lead);
  if (static_cast<int>(Int.size()) < P.MinInt) Int.insert(0, P.MinInt - Int.size(), '0');
  while (static_cast<int>(Frac.size()) > P.MinDec && Frac.back() == '0') Frac.pop_back();

  const bool Zero = Digits.find_first_not_of('0') == std::string::npos;
  AppendNumber(Out, std::signbit(Value) && !Zero, Int, Frac, P.Group, Settings);
  return Out;
}

} // namespace

std::u16string FormatFloat(std::u16string_view Picture, double Value,
                           const TFormatSettings& Settings) {
  return Format<std::u16string>(Picture, Value, Settings);
}

std::u16string FormatCents(std::int64_t Cents, const TFormatSettings& Settings) {
  // The magnitude in unsigned arithmetic, so that the most negative value has one as well.
  const std::uint64_t Mag = Cents < 0 ? 0 - static_cast<std::uint64_t>(Cents)
                                      : static_cast<std::uint64_t>(Cents);
  char Buf[24];
  std::string Digits(Buf, std::to_chars(Buf, Buf + sizeof Buf, Mag).ptr);
  if (Digits.size() < 3) Digits.insert(0, 3 - Digits.size(), '0');
  const std::size_t IntLen = Digits.size() - 2;
  std::u16string Out;
  AppendNumber(Out, Cents < 0, std::string_view(Digits).substr(0, IntLen),
               std::string_view(Digits).substr(IntLen), true, Settings);
  return Out;
}

std::u16string FormatQuantity(double Value) {
  return FormatFloat(u"#,##0.000", Value, GermanFormat);
}

std::string FormatFloatAscii(std::u16string_view Picture, double Value,
                             const TFormatSettings& Settings) {
  return Format<std::string>(Picture, Value, Settings);
}

} // namespace quendal
