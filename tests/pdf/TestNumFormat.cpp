#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gaeb/GaebCodepage.h"
#include "gaeb/NumFormat.h"
#include "pdf/PdfWriter.h"

using namespace quendal;

namespace {

std::string Fmt(std::u16string_view Picture, double V, const TFormatSettings& S) {
  return Utf16ToUtf8(FormatFloat(Picture, V, S));
}

} // namespace

TEST(NumFormat, PdfNumbers) {
  struct Case {
    double V;
    const char* Want;
  } Cases[] = {
      {9, "9"},
      {0.5, "0.5"},
      {595.28f, "595.28"},
      {841.89f, "841.89"},
      {0.45f, "0.45"},          // 0.449999988... in single precision
      {0.0625, "0.063"},        // exact tie: away from zero
      {-0.0625, "-0.063"},
      {0.0005, "0.001"},        // the double lies just above the half
      {0.00049999, "0"},
      {-0.0004, "0"},           // rounds to zero: no minus sign
      {-0.0, "0"},
      {0.9995, "1"},            // carry into the integer part
      {-999.9999, "-1000"},
      {123456.7, "123456.7"},   // no grouping
      {1.1f, "1.1"},
      {14.508f, "14.508"},
      {10000000000.0, "10000000000"},
      {5e-324, "0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Fmt(u"0.###", C.V, InvariantFormat), C.Want) << C.V;
  EXPECT_EQ(PdfNum(0.45f), "0.45");
  EXPECT_EQ(PdfNum(-0.0f), "0");
  EXPECT_EQ(PdfNum(3.4028234663852886e38f), "340282346638528859811704183484516925440");
}

TEST(NumFormat, GroupedGerman) {
  struct Case {
    const char16_t* Picture;
    double V;
    const char* Want;
  } Cases[] = {
      {u"#,##0.00", 2.675, "2,67"},   // the double is 2.67499999...
      {u"#,##0.00", 1.005, "1,00"},   // 1.00499999...
      {u"#,##0.00", 0.125, "0,13"},   // exact tie: away from zero, not to even
      {u"#,##0.00", -0.125, "-0,13"},
      {u"#,##0.00", -1234.5, "-1.234,50"},
      {u"#,##0.00", 0, "0,00"},
      {u"#,##0.00", -0.004, "0,00"},
      {u"#,##0.00", 999.995, "1.000,00"},  // carry across a group
      {u"#,##0.00", 999999.999, "1.000.000,00"},
      {u"#,##0.00", 123, "123,00"},
      {u"#,##0.00", 1234567.891, "1.234.567,89"},
      {u"#,##0.000", 1000, "1.000,000"},
      {u"#,##0.000", 0.0625, "0,063"},
      {u"#,##0.000", -12.3456, "-12,346"},
      {u"#,##0.000", 100000, "100.000,000"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Fmt(C.Picture, C.V, GermanFormat), C.Want) << C.V;
  EXPECT_EQ(Fmt(u"#,##0.00", 1234.5, InvariantFormat), "1,234.50");
}

TEST(NumFormat, SixDecimals) {
  struct Case {
    double V;
    const char* Want;
  } Cases[] = {
      {12.5, "12.5"}, {3, "3"}, {0.1234567, "0.123457"}, {-2.5, "-2.5"},
      {1e-7, "0"},    {5e-7, "0"},  // 4.99999...e-7
      {1.5e-6, "0.000002"}, {-0.0000004, "0"}, {1234567.25, "1234567.25"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Fmt(u"0.######", C.V, InvariantFormat), C.Want) << C.V;
}

TEST(NumFormat, SpecialValuesAndBadPictures) {
  EXPECT_EQ(Fmt(u"0.###", std::numeric_limits<double>::quiet_NaN(), InvariantFormat), "NAN");
  EXPECT_EQ(Fmt(u"0.###", HUGE_VAL, InvariantFormat), "INF");
  EXPECT_EQ(Fmt(u"#,##0.00", -HUGE_VAL, GermanFormat), "-INF");
  // The largest double, grouped: every digit of its exact value.
  const std::string Max = Fmt(u"#,##0.00", std::numeric_limits<double>::max(), GermanFormat);
  EXPECT_EQ(Max.substr(0, 8), "179.769.");
  EXPECT_EQ(Max.size(), 309 + 102 + 3u);
  EXPECT_THROW(FormatFloat(u"0.0#0", 1, InvariantFormat), std::invalid_argument);
  EXPECT_THROW(FormatFloat(u"0,00 €", 1, InvariantFormat), std::invalid_argument);
}

// Against glibc's exact printf: the two agree everywhere except on exact ties, where printf
// rounds to even and the formatter away from zero.
TEST(NumFormat, AgreesWithExactExpansion) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  std::mt19937_64 Rng(20261216);
  std::uniform_int_distribution<int> Exp(-30, 40);
  std::uniform_real_distribution<double> Mant(-1, 1);
  for (int I = 0; I < 20000; ++I) {
    double V = std::ldexp(Mant(Rng), Exp(Rng));
    if (I % 4 == 0) V = std::round(V * 1000) / 1000 + (I % 8 == 0 ? 0.0005 : 0.005);  // near ties
    for (int Dec : {2, 3, 6}) {
      char Exact[1200], Want[400];
      std::snprintf(Exact, sizeof Exact, "%.1100f", std::fabs(V));
      std::snprintf(Want, sizeof Want, "%.*f", Dec, V);
      std::string E = Exact, W = Want;
      const std::size_t Dot = E.find('.');
      const std::string Tail = E.substr(Dot + 1 + Dec);
      if (Tail[0] == '5' && Tail.find_first_not_of('0', 1) == std::string::npos) {
        // A tie: away from zero is the magnitude rounded upwards (glibc follows the mode).
        std::fesetround(FE_UPWARD);
        std::snprintf(Want, sizeof Want, "%s%.*f", V < 0 ? "-" : "", Dec, std::fabs(V));
        std::fesetround(FE_TONEAREST);
        W = Want;
      }
      // printf keeps trailing zeros and "-0"; the pictures drop them.
      if (Dec != 2) {
        while (W.back() == '0') W.pop_back();
        if (W.back() == '.') W.pop_back();
      }
      if (W.find_first_not_of("-0.") == std::string::npos && W[0] == '-') W.erase(0, 1);
      std::u16string Picture = Dec == 2 ? u"0.00" : Dec == 3 ? u"0.###" : u"0.######";
      ASSERT_EQ(Fmt(Picture, V, InvariantFormat), W) << V << " with " << Dec << " decimals";
    }
  }
}

// PdfNum takes a shortcut for single-precision values; it must write exactly what the general
// "0.###" formatter writes, for every kind of float: ties, values that round to zero or carry,
// tiny and huge magnitudes, and bit patterns at random.
TEST(NumFormat, PdfNumAgreesWithThePicture) {
  std::vector<float> Values = {0.0f,     -0.0f,     0.0005f,   -0.0005f,  0.0625f,  -0.0625f,
                               0.9995f,   -999.9995f, 1e-45f,    -1e-45f,   1e15f,    -1e15f,
                               9.22e15f,  1e18f,     -1e18f,    3e38f,     841.89f,  0.45f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 Rng(12);
  for (int I = 0; I < 200000; ++I) {
    const std::uint32_t Bits = Rng();
    float V;
    std::memcpy(&V, &Bits, sizeof V);
    Values.push_back(V);
    // Thousandths and their halves, where the rounding decides.
    Values.push_back(static_cast<float>(static_cast<int>(Bits % 2000000) - 1000000) / 2000.0f);
  }
  for (float V : Values)
    ASSERT_EQ(PdfNum(V), FormatFloatAscii(u"0.###", static_cast<double>(V), InvariantFormat)) << V;
}

// Amounts in whole cents print exactly at every size, where a double sum would have lost
// the last cent (100000000000000.01 is 100000000000000.015625 as a double, 999999999999999.99
// is 1e15).
TEST(NumFormat, CentsExactlyAsHeld) {
  struct Case {
    std::int64_t Cents;
    const char* Want;
  } Cases[] = {
      {0, "0,00"},
      {5, "0,05"},
      {-5, "-0,05"},
      {100, "1,00"},
      {-123450, "-1.234,50"},
      {10000000000000001, "100.000.000.000.000,01"},
      {99999999999999999, "999.999.999.999.999,99"},
      {std::numeric_limits<std::int64_t>::max(), "92.233.720.368.547.758,07"},
      {std::numeric_limits<std::int64_t>::min(), "-92.233.720.368.547.758,08"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf16ToUtf8(FormatCents(C.Cents, GermanFormat)), C.Want);
  EXPECT_EQ(Utf16ToUtf8(FormatCents(123456, InvariantFormat)), "1,234.56");
}

// A unit price shows its third decimal only when it is not zero.
TEST(NumFormat, UnitPricePicture) {
  struct Case {
    double V;
    const char* Want;
  } Cases[] = {
      {10.123, "10,123"}, {10.12, "10,12"}, {10.1, "10,10"}, {5400.000, "5.400,00"},
      {0.0005, "0,001"},  {-1.2346, "-1,235"}, {999.9995, "1.000,00"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Fmt(u"#,##0.00#", C.V, GermanFormat), C.Want) << C.V;
}
