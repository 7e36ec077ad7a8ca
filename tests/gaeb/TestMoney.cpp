// Exact decimal cents: numbers taken as written (their shortest decimal form), products and
// percentages reckoned in integers and rounded half away from zero, and values beyond what
// 128 bits hold reported instead of wrapped.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gaeb/GaebMoney.h"

using namespace quendal;

namespace {

std::string Text(TWideCents C) {
  if (C == 0) return "0";
  std::string S;
  const bool Negative = C < 0;
  for (; C != 0; C /= 10) S.insert(S.begin(), char('0' + std::abs(int(C % 10))));
  return Negative ? "-" + S : S;
}

constexpr double Inf = std::numeric_limits<double>::infinity();

// A number of cents written out, for amounts beyond 64 bits.
TWideCents Wide(const char* S) {
  const bool Negative = *S == '-';
  TWideCents C = 0;
  for (const char* P = S + Negative; *P; ++P) C = C * 10 + (*P - '0');
  return Negative ? -C : C;
}

} // namespace

TEST(Money, NumbersAsTheirShortestDecimal) {
  struct {
    double V;
    std::uint64_t Digits;
    std::int32_t Scale;
    bool Negative;
  } Cases[] = {
      {1.005, 1005, 3, false}, {2.675, 2675, 3, false}, {-0.125, 125, 3, true},
      {10, 1, -1, false},      {1e20, 1, -20, false},   {5e-324, 5, 324, false},
      {-0.0, 0, 0, false},     {0.1 + 0.2, 30000000000000004, 17, false},
  };
  for (const auto& C : Cases) {
    TDecimal D;
    ASSERT_TRUE(ToDecimal(C.V, D)) << C.V;
    EXPECT_EQ(D.Digits, C.Digits) << C.V;
    EXPECT_EQ(D.Scale, C.Scale) << C.V;
    EXPECT_EQ(D.Negative, C.Negative) << C.V;
  }
  TDecimal D;
  EXPECT_FALSE(ToDecimal(Inf, D));
  EXPECT_FALSE(ToDecimal(std::nan(""), D));
}

TEST(Money, ProductsInCentsHalvesAwayFromZero) {
  struct {
    double A, B;
    std::int32_t Shift;
    const char* Cents;  // empty: not reckonable
  } Cases[] = {
      {1.005, 1, 0, "101"},      {1, 2.675, 0, "268"},     {-0.125, 1, 0, "-13"},
      {0.125, -1, 0, "-13"},     {0.005, 1, 0, "1"},       {0.00499999, 1, 0, "0"},
      {955, 10, 2, "9550"},      {126.646, 10.123, 0, "128204"}, {1e-300, 1, 0, "0"},
      {1e20, 1, 0, "10000000000000000000000"},
      {999999999999.99, 999999999999.99, 0, "99999999999998000000000000"},
      {1.7e308, 1.7e308, 0, ""}, {Inf, 1, 0, ""},        {1, std::nan(""), 0, ""},
  };
  for (const auto& C : Cases) {
    TWideCents Cents = -1;
    const bool Ok = ProductCents(C.A, C.B, C.Shift, Cents);
    EXPECT_EQ(Ok ? Text(Cents) : "", C.Cents) << C.A << " x " << C.B << " / 10^" << C.Shift;
  }
}

// Cents x (1 - p / 100) as one exact value, rounded once: 5 cents less 10 % is 4.5 cents and
// rounds to 5, where taking off the rounded 0.5 cents would give 4.
TEST(Money, PercentagesOffHalvesAwayFromZero) {
  struct {
    TWideCents Cents;
    double Pcnt;
    const char* Result;
  } Cases[] = {
      {1489692, 10, "1340723"}, {5, 10, "5"},     {-5, 10, "-5"},     {15, 10, "14"},
      {1152000, -5, "1209600"}, {1, 50, "1"},     {-1, 50, "-1"},     {3, 50, "2"},
      {-3, 50, "-2"},           {100, 2.5, "98"}, {964900, 5, "916655"}, {0, 10, "0"},
      {100, 1e-300, "100"},     {100, 150, "-50"}, {7, 1e11, "-6999999993"},
      {TWideCents(1) << 100, 1e12, ""},           {100, Inf, ""},
      // Sums times a percentage's digits beyond 128 bits, still exact: the amount of
      // 999.999.999.999 times itself with 12,345678901234567 % added, the amount less
      // 99,99999999999999 %, halves of a cent that need the digits' last place, and
      // percentages whose digits reach 10^-22 and more.
      {Wide("99999999999800000000000100"), -12.345678901234567, "112345678901009875642197643"},
      {Wide("100000000000000000000000000"), 99.99999999999999, "10000000000"},
      {Wide("30000000000000000000000005"), 10, "27000000000000000000000005"},
      {Wide("-30000000000000000000000005"), 10, "-27000000000000000000000005"},
      {Wide("100000000000000000000000001"), 12.345678901234566, "87654321098765434000000001"},
      {TWideCents(1) << 120, 1.2345678901234568e-10, "1329227995783274850701557845562476196"},
      {Wide("15000000000000000000000"), 1e-20, "14999999999999999999999"},
      {Wide("-15000000000000000000000"), 1e-20, "-14999999999999999999999"},
      {Wide("15000000000000000000000"), -1e-20, "15000000000000000000002"},
  };
  for (const auto& C : Cases) {
    TWideCents R = -1;
    const bool Ok = LessPercent(C.Cents, C.Pcnt, R);
    EXPECT_EQ(Ok ? Text(R) : "", C.Result) << Text(C.Cents) << " less " << C.Pcnt << " %";
  }
}
