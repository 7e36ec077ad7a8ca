#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gaeb/GaebModel.h"

using namespace quendal;

namespace {

std::unique_ptr<TGaebItem> Pos(double EP, bool HasEP, double Menge, bool HasMenge, double GP = 0,
                               bool HasGP = false) {
  auto P = std::make_unique<TGaebItem>(gkPosition);
  P->EP = EP;
  P->HasEP = HasEP;
  P->Menge = Menge;
  P->HasMenge = HasMenge;
  P->GP = GP;
  P->HasGP = HasGP;
  return P;
}

TGaebItem* Add(TGaebItem& Parent, std::unique_ptr<TGaebItem> Child) {
  Child->Parent = &Parent;
  Parent.Children.push_back(std::move(Child));
  return Parent.Children.back().get();
}

} // namespace

// Halves are judged on the numbers as the file writes them, not on the doubles that hold them:
// the doubles of 2.675, 1.005 and 1.115 lie just below the half.
TEST(MoneyRule, PosTotalRoundsTheWrittenProductHalvesAwayFromZero) {
  struct Case {
    double EP, Menge, Expected;
  } Cases[] = {
      {0.125, 1, 0.13}, {-0.125, 1, -0.13}, {2.675, 1, 2.68}, {1.005, 1, 1.01},
      {12.5, 10.5, 131.25}, {0.333, 3, 1.0}, {19.99, 0.001, 0.02}, {-1.115, 1, -1.12},
      {1234567.89, 1000, 1234567890.0}, {0.335, 3, 1.01}, {10.123, 126.646, 1282.04},
      {0.1, 0.05, 0.01}, {0.1, -0.05, -0.01}, {0.1, 0.04999, 0}, {999999.99, 999999.99, 999999980000.0},
  };
  for (const auto& C : Cases) {
    auto P = Pos(C.EP, true, C.Menge, true);
    double V = -1;
    EXPECT_TRUE(P->PosTotal(V));
    EXPECT_EQ(V, C.Expected) << C.EP << " x " << C.Menge;
  }
}

TEST(MoneyRule, StatedTotalOnlyWhenPriceOrQuantityIsMissing) {
  double V = -1;
  EXPECT_TRUE(Pos(2, true, 3, true, 99, true)->PosTotal(V));
  EXPECT_EQ(V, 6);
  EXPECT_TRUE(Pos(2, true, 0, false, 99, true)->PosTotal(V));
  EXPECT_EQ(V, 99);
  EXPECT_FALSE(Pos(2, true, 0, false)->PosTotal(V));
  EXPECT_EQ(V, 0);
  EXPECT_FALSE(Pos(0, false, 5, true)->PosTotal(V));
}

TEST(MoneyRule, TotalsAndPricesOverTheTree) {
  TGaebDoc Doc;
  EXPECT_EQ(Doc.Total(), 0);
  EXPECT_FALSE(Doc.HasPrices());

  Doc.Items.push_back(std::make_unique<TGaebItem>(gkBereich));
  TGaebItem& Area = *Doc.Items.back();
  for (int I = 0; I < 3; ++I) Add(Area, Pos(0.1, true, 1, true));
  EXPECT_EQ(Area.TotalCents(), 30); // whole cents: no binary remainder piles up
  EXPECT_EQ(Area.Total(), 0.3);

  TGaebItem* Sub = Add(Area, std::make_unique<TGaebItem>(gkBereich));
  Add(*Sub, std::make_unique<TGaebItem>(gkHinweis));
  Add(*Sub, std::make_unique<TGaebItem>(gkBereich));
  EXPECT_EQ(Sub->Total(), 0);
  EXPECT_FALSE(Sub->HasPrices());

  TGaebItem* Ex = Add(*Sub, Pos(10, true, 2, true));
  Ex->Excluded = true;
  double V;
  EXPECT_TRUE(Ex->PosTotal(V));
  EXPECT_EQ(V, 20);
  EXPECT_EQ(Ex->Total(), 0);
  EXPECT_EQ(Sub->Total(), 0);
  EXPECT_TRUE(Sub->HasPrices()); // an excluded position still has prices

  Add(*Sub, Pos(0, false, 7, true)); // a quantity alone is no price
  Doc.Items.push_back(Pos(5, true, 0, false));    // no amount, adds 0
  Doc.Items.push_back(Pos(0, false, 0, false, 4.5, true));
  EXPECT_EQ(Doc.TotalCents(), 30 + 0 + 450);
  EXPECT_EQ(Doc.Total(), 4.8);
  EXPECT_TRUE(Doc.HasPrices());

  TGaebDoc OnlyQuantities;
  OnlyQuantities.Items.push_back(Pos(0, false, 7, true));
  EXPECT_FALSE(OnlyQuantities.HasPrices());
}

TEST(Model, DeepTreesAreFreedAndSummedWithoutRecursion) {
  auto Doc = std::make_unique<TGaebDoc>();
  Doc->Items.push_back(std::make_unique<TGaebItem>(gkBereich));
  TGaebItem* Cur = Doc->Items.back().get();
  for (int I = 0; I < 1000000; ++I) Cur = Add(*Cur, std::make_unique<TGaebItem>(gkBereich));
  Add(*Cur, Pos(2, true, 3, true));
  EXPECT_EQ(Doc->Total(), 6);
  EXPECT_TRUE(Doc->HasPrices());
  Doc.reset();
}

TEST(Numbers, GaebNumbers) {
  struct Case {
    std::u16string S;
    bool Ok;
    double V;
  } Cases[] = {
      {u"1.234,56", true, 1234.56}, {u"1.234", true, 1.234}, {u" 12 345,5 ", true, 12345.5},
      {u"-3,5", true, -3.5},        {u"1,2,3", false, 0},    {u"", false, 0},
      {u"   ", false, 0},           {u"1.234.567", false, 0}, {u"+7", true, 7},
      {u"1,5E2", true, 150},        {u",5", true, 0.5},      {u"5,", true, 5},
      {u"NAN", false, 0},           {u"INF", false, 0},      {u"-INF", false, 0},
      {u"1e999", false, 0},         {u"abc", false, 0},      {u"1e", false, 0},
      {u"\t0,001\r\n", true, 0.001}, {u"--1", false, 0},     {u"1-", false, 0},
  };
  for (const auto& C : Cases) {
    double V = -99;
    EXPECT_EQ(TryParseGaebNumber(C.S, V), C.Ok) << std::string(C.S.begin(), C.S.end());
    EXPECT_EQ(V, C.V) << std::string(C.S.begin(), C.S.end());
  }
}

TEST(Numbers, InvariantNumbers) {
  struct Case {
    std::u16string S;
    bool Ok;
    double V;
  } Cases[] = {
      {u" 12.5 ", true, 12.5}, {u"12,5", false, 0},  {u"", false, 0},     {u"1 000", false, 0},
      {u"-0.75", true, -0.75}, {u"2E-3", true, 0.002}, {u"Infinity", false, 0}, {u".", false, 0},
      {u"0.1", true, 0.1},     {u"1e-400", true, 0},
  };
  for (const auto& C : Cases) {
    double V = -99;
    EXPECT_EQ(TryParseInvariantNumber(C.S, V), C.Ok) << std::string(C.S.begin(), C.S.end());
    EXPECT_EQ(V, C.V) << std::string(C.S.begin(), C.S.end());
  }
}

// Both parsers give the double nearest to the number as written, bit for bit what the C
// library's strtod gives: numbers with many digits, halfway cases between two doubles, the
// edges of the range, and a batch of random ones. Read through a wider type first, a number
// is rounded twice and some land on the neighbouring double (341.5233542 as
// 341.52335419999997, 9.5865456 as 9.5865455999999995).
TEST(Numbers, NearestDoubleAsStrtodGivesIt) {
  std::vector<std::string> Texts = {
      "341.5233542", "9.5865456", "-12.345678901234567", "0.1", "1.005", "2.675", "-0.125",
      "0.30000000000000004", "123456789012345678901234567890", "9007199254740993",
      "9007199254740995", "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203125000000001",
      "1.0000000000000001110223024625156540423631668090820312499999999",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
      "2.4703282292062328e-324", "1e-320", "1.7976931348623157e308", "-1.7976931348623157e308",
      "0.000000000000000000000000000001234567890123456789", "99999999999999999999.999999999",
      "8538083.855", "282542.045", "999999999999.995", "0.0049999999999999999", "7.0e-10",
      ".5", "5.", "+42", "-0", "1E+22", "1e23", "8.41e21", "4.35e-8", "3.0000000000000003",
      "43.2e1", "0.000001", "5e-324", "2e-324", "1e-400", "-1e-400"};
  // Random decimals of 1 to 25 digits, the point anywhere, some with an exponent.
  std::mt19937_64 Rng(26);
  for (int I = 0; I < 3000; ++I) {
    std::string T = Rng() % 4 == 0 ? "-" : "";
    const int Digits = 1 + int(Rng() % 25), Point = int(Rng() % std::uint64_t(Digits + 1));
    for (int D = 0; D < Digits; ++D) {
      if (D == Point) T += '.';
      T += char('0' + Rng() % 10);
    }
    if (Rng() % 3 == 0) T += "e" + std::to_string(int(Rng() % 61) - 30);
    Texts.push_back(T);
  }
  for (const std::string& T : Texts) {
    char* End = nullptr;
    const double Want = std::strtod(T.c_str(), &End);
    ASSERT_EQ(*End, '\0') << T;
    double V = -99;
    EXPECT_TRUE(TryParseInvariantNumber(std::u16string(T.begin(), T.end()), V)) << T;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(V), std::bit_cast<std::uint64_t>(Want)) << T;
    // GAEB 2000 writes the same number with a decimal comma.
    std::u16string G(T.begin(), T.end());
    for (char16_t& C : G) C = C == u'.' ? u',' : C;
    V = -99;
    EXPECT_TRUE(TryParseGaebNumber(G, V)) << T;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(V), std::bit_cast<std::uint64_t>(Want)) << T;
  }
}

// Beyond the largest double a number is refused, however far; below the smallest it is 0.
// The largest double itself is read, and a text just beyond it that would round down to it
// is refused.
TEST(Numbers, RangeEdges) {
  char Buf[400];
  const auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, DBL_MAX, std::chars_format::fixed, 0);
  ASSERT_EQ(Ec, std::errc());
  const std::string Largest(Buf, End);  // all 309 digits
  struct {
    std::string S;
    bool Ok;
    double V;
  } Cases[] = {
      {Largest, true, DBL_MAX},
      {"-" + Largest + ".000", true, -DBL_MAX},
      {Largest + ".0000001", false, 0},
      {"0." + Largest + "e309", true, DBL_MAX},
      {Largest.substr(0, 308) + "9", false, 0},
      {"1.7976931348623158e308", false, 0},
      {"1e309", false, 0},
      {"1e5000", false, 0},
      {"-1e99999999999999999999", false, 0},
      {"1e-5000", true, 0},
      {"-1e-99999999999999999999", true, 0},
      {"0e99999", true, 0},
  };
  for (const auto& C : Cases) {
    const std::u16string S(C.S.begin(), C.S.end());
    double V = -99;
    EXPECT_EQ(TryParseInvariantNumber(S, V), C.Ok) << C.S;
    EXPECT_EQ(V, C.V) << C.S;
    V = -99;
    EXPECT_EQ(TryParseGaebNumber(S, V), C.Ok) << C.S;  // no comma: the point is a decimal point
    EXPECT_EQ(V, C.V) << C.S;
  }
}

TEST(Numbers, PhaseNames) {
  EXPECT_EQ(PhaseName(u" 84 "), u"Angebotsabgabe");
  EXPECT_EQ(PhaseName(u"81"), u"Leistungsbeschreibung");
  EXPECT_EQ(PhaseName(u"82"), u"Kostenanschlag");
  EXPECT_EQ(PhaseName(u"83"), u"Angebotsaufforderung");
  EXPECT_EQ(PhaseName(u"85"), u"Nebenangebot");
  EXPECT_EQ(PhaseName(u"86"), u"Auftragserteilung");
  for (auto S : {u"X84", u"", u"87", u"8 4", u"99999999999999999981"})
    EXPECT_EQ(PhaseName(S), u"Leistungsverzeichnis");
}

TEST(RichPara, PlainTextAndEmptiness) {
  TRichPara P;
  P.Runs = {MakeRun(u" \t", {}), MakeRun(u"\t", {rsBold})};
  EXPECT_TRUE(P.IsEmptyText());
  P.Runs.push_back(MakeRun(u"\u00A0", {}));
  EXPECT_FALSE(P.IsEmptyText());
  EXPECT_EQ(P.PlainText(), u" \t\t\u00A0");
  TRichPara Img;
  Img.ImgKind = ikPng;
  EXPECT_FALSE(Img.IsEmptyText());
  EXPECT_TRUE(Img.IsImage());
  EXPECT_EQ(Img.PlainText(), u"");
}

// Sums of many small totals beside a large one: the cents of every position count, whatever
// their number, and no input makes a sum leave the range it is held in.
TEST(MoneyRule, SumsAreExactInWholeCents) {
  struct Case {
    double Large;
    int Count;
    std::int64_t Want;  // the net total in cents
  } Cases[] = {
      {1e13, 10000, 1'000'000'000'000'000 + 10000},
      {1e11, 10000, 10'000'000'000'000 + 10000},
      {99999999999999.0, 99, 9'999'999'999'999'900 + 99},
  };
  for (const auto& C : Cases) {
    TGaebDoc Doc;
    Doc.Items.push_back(std::make_unique<TGaebItem>(gkBereich));
    TGaebItem& Area = *Doc.Items.back();
    Add(Area, Pos(C.Large, true, 1, true));
    for (int I = 0; I < C.Count; ++I) Add(Area, Pos(0.01, true, 1, true));
    EXPECT_EQ(Area.TotalCents(), C.Want) << C.Large;
    EXPECT_EQ(Doc.TotalCents(), C.Want) << C.Large;
  }
}

TEST(MoneyRule, AmountsBeyondTheRangeComeOutBeyondIt) {
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double EP, Menge;
    std::int64_t Want;
  } Cases[] = {
      {1.7e308, 2, OverCents}, {-1.7e308, 1, -OverCents}, {Inf, 1, OverCents},
      {NaN, 1, 0},             {1e17, 1, OverCents},      {9e15, 1, 900'000'000'000'000'000},
      {1e16, 1, OverCents},    {999999999999.99, 10000, 999'999'999'999'990'000},
  };
  for (const auto& C : Cases) {
    std::int64_t Cents = -1;
    EXPECT_TRUE(Pos(C.EP, true, C.Menge, true)->PosTotalCents(Cents));
    EXPECT_EQ(Cents, C.Want) << C.EP << " x " << C.Menge;
  }
  // A stated total is rounded to cents the same way, as written.
  std::int64_t Cents = -1;
  EXPECT_TRUE(Pos(0, false, 0, false, 1.005, true)->PosTotalCents(Cents));
  EXPECT_EQ(Cents, 101);
  // Totals beyond the range come out beyond it, whatever follows them.
  TGaebDoc Doc;
  for (int I = 0; I < 20; ++I) Doc.Items.push_back(Pos(1.7e308, true, 1, true));
  EXPECT_EQ(Doc.TotalCents(), OverCents);
  Doc.Items.push_back(Pos(-1.7e308, true, 1, true));
  EXPECT_EQ(Doc.TotalCents(), OverCents);
}

// A sum is reckoned without loss and only then held to the range: amounts that cancel out
// give 0, however far the running sum went beyond the range on the way.
TEST(MoneyRule, SumsNeverClampOnTheWay) {
  TGaebDoc Doc;
  Doc.Items.push_back(std::make_unique<TGaebItem>(gkBereich));
  TGaebItem& Area = *Doc.Items.back();
  for (int I = 0; I < 10001; ++I) Add(Area, Pos(999999999999.99, true, 1, true));
  EXPECT_EQ(Area.TotalCents(), OverCents);  // beyond 10^16: no report prints it
  for (int I = 0; I < 10001; ++I) Add(Area, Pos(-999999999999.99, true, 1, true));
  EXPECT_EQ(Area.TotalCents(), 0);
  EXPECT_EQ(Doc.TotalCents(), 0);
  Add(Area, Pos(0.01, true, -1, true));
  EXPECT_EQ(Doc.DiscountSteps().Sum, -1);
}

// A position's amount: quantity times unit price less its discount; a stated total as it
// stands, since it holds the discount already; a surcharge item's stated amount, else its
// percentage of the amount it is taken on; nothing when neither is given.
TEST(MoneyRule, DiscountsAndSurchargesOfPositions) {
  struct Case {
    double Menge, EP, GP, Pcnt, Markup, ITMarkup;
    bool HasMenge, HasEP, HasGP, HasMarkup, HasITMarkup;
    bool Has;
    std::int64_t Cents;
  } Cases[] = {
      {40, 20, 0, 10, 0, 0, true, true, false, false, false, true, 72000},
      {40, 20, 0, -5, 0, 0, true, true, false, false, false, true, 84000},
      {3, 0.35, 0, 10, 0, 0, true, true, false, false, false, true, 95},  // 0,945 -> 0,95
      {0, 20, 720, 10, 0, 0, false, true, true, false, false, true, 72000},
      {0, 0, 0, 0, 10, 955, false, false, false, true, true, true, 9550},
      {0, 0, 95.49, 0, 10, 955, false, false, true, true, true, true, 9549},
      {0, 0, 0, 0, 10, 0.05, false, false, false, true, true, true, 1},  // 0,005 -> 0,01
      {0, 0, 0, 0, 10, 0, false, false, false, true, false, false, 0},
  };
  for (const auto& C : Cases) {
    auto P = Pos(C.EP, C.HasEP, C.Menge, C.HasMenge, C.GP, C.HasGP);
    P->Discount.Pcnt = C.Pcnt;
    P->Markup = C.Markup;
    P->HasMarkup = C.HasMarkup;
    P->ITMarkup = C.ITMarkup;
    P->HasITMarkup = C.HasITMarkup;
    std::int64_t Cents = -1;
    EXPECT_EQ(P->PosTotalCents(Cents), C.Has) << C.Menge << " " << C.EP << " " << C.GP;
    EXPECT_EQ(Cents, C.Cents) << C.Menge << " " << C.EP << " " << C.GP;
    EXPECT_EQ(P->HasPrices(), C.Has || C.HasEP || C.HasGP);
  }
  // A position that entfällt is excluded: it keeps its amount but adds nothing.
  TGaebDoc Doc;
  Doc.Items.push_back(Pos(10, true, 2, true));
  Doc.Items.back()->NotAppl = Doc.Items.back()->Excluded = true;
  Doc.Items.push_back(Pos(1, true, 3, true));
  EXPECT_EQ(Doc.TotalCents(), 300);
}

// The steps from an area's sum to its final amount: the lump sum stands for the sum, then the
// percentage, then the fixed amount, each rounded to the cent; the final amount is what the
// area adds to its parent, and the bill's own discount leads to the net total.
TEST(MoneyRule, DiscountsOfAreasAndTheBill) {
  struct Case {
    double Sum;
    TDiscount D;
    TDiscountSteps Want;
  } Cases[] = {
      {14896.92, {0, 10, 0}, {1489692, 0, -148969, 0, 1340723}},
      {11520, {0, -5, 0}, {1152000, 0, 57600, 0, 1209600}},
      {23705.51, {20000, 0, 0}, {2370551, 2000000, 0, 0, 2000000}},
      {23705.51, {20000, 10, 100}, {2370551, 2000000, -200000, -10000, 1790000}},
      {1420970974.22, {0, 0, 10000}, {142097097422, 0, 0, -1000000, 142096097422}},
      {100, {0, 0, -0.5}, {10000, 0, 0, 50, 10050}},
      {0.05, {0, 10, 0}, {5, 0, 0, 0, 5}},  // 4,5 cents round back to 5
      {100, {}, {10000, 0, 0, 0, 10000}},
  };
  for (const auto& C : Cases) {
    TGaebDoc Doc;
    Doc.Items.push_back(std::make_unique<TGaebItem>(gkBereich));
    TGaebItem& Outer = *Doc.Items.back();
    TGaebItem* Area = Add(Outer, std::make_unique<TGaebItem>(gkBereich));
    Add(*Area, Pos(0, false, 0, false, C.Sum, true));
    Area->Discount = C.D;
    const TDiscountSteps S = Area->DiscountSteps();
    EXPECT_EQ(S.Sum, C.Want.Sum) << C.Sum;
    EXPECT_EQ(S.LumpSum, C.Want.LumpSum) << C.Sum;
    EXPECT_EQ(S.ByPcnt, C.Want.ByPcnt) << C.Sum;
    EXPECT_EQ(S.ByAmt, C.Want.ByAmt) << C.Sum;
    EXPECT_EQ(S.Final, C.Want.Final) << C.Sum;
    EXPECT_EQ(Area->TotalCents(), C.Want.Final);
    // The enclosing area and the bill count the final amount; the bill's discount follows.
    Add(Outer, Pos(0, false, 0, false, 0.01, true));
    EXPECT_EQ(Outer.DiscountSteps().Sum, C.Want.Final + 1);
    Doc.Discount = {0, 5, 0};
    const TDiscountSteps Net = Doc.DiscountSteps();
    EXPECT_EQ(Net.Sum, C.Want.Final + 1);
    EXPECT_EQ(Net.Final, Doc.TotalCents());
    EXPECT_EQ(Net.Final - Net.Sum, Net.ByPcnt);
  }
  TGaebDoc Bill;
  Bill.Items.push_back(Pos(0, false, 0, false, 9649, true));
  Bill.Discount.Pcnt = 5;
  EXPECT_EQ(Bill.DiscountSteps().ByPcnt, -48245);
  EXPECT_EQ(Bill.TotalCents(), 916655);
}
