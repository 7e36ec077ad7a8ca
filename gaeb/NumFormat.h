#pragma once
// Number texts by a picture such as "0.###", "0.######", "#,##0.00" or "#,##0.000", independent
// of the locale. The exact binary value of the double is rounded to the shown decimals, a value
// exactly half way going away from zero (0.0625 with "0.###" gives 0.063, the double 2.675 with
// "#,##0.00" gives 2,67 because it lies just below 2.675).

#include <cstdint>
#include <string>
#include <string_view>

namespace quendal {

struct TFormatSettings {
  char16_t DecimalSeparator;
  char16_t ThousandSeparator;
};

// "." before the decimals, "," between thousands.
inline constexpr TFormatSettings InvariantFormat{u'.', u','};
// The report's amounts and quantities: "," before the decimals, "." between thousands.
inline constexpr TFormatSettings GermanFormat{u',', u'.'};

// Picture: an integer part of "#", "0" and "," (a "," anywhere in it groups the digits by
// thousands; each "0" is one digit always shown), optionally "." and a decimal part of "0"
// (always shown) followed by "#" (shown when not zero). Any other picture raises
// std::invalid_argument.
//
// A negative value gets a leading "-" unless it rounds to zero ("-0" is never written).
// Not-a-number gives "NAN", the infinities "INF" and "-INF".
std::u16string FormatFloat(std::u16string_view Picture, double Value,
                           const TFormatSettings& Settings);

// An amount held in whole cents, as "#,##0.00" prints it: exact for every 64-bit value, since
// no binary fraction stands between the amount and its digits.
std::u16string FormatCents(std::int64_t Cents, const TFormatSettings& Settings);

// A quantity as the bill prints it, "#,##0.000" with German separators: the report's quantity
// column and the reader's texts that quote a quantity show the same digits.
std::u16string FormatQuantity(double Value);

// The same text in ASCII, for separators in ASCII (the PDF content writer's form).
std::string FormatFloatAscii(std::u16string_view Picture, double Value,
                             const TFormatSettings& Settings);

} // namespace quendal
