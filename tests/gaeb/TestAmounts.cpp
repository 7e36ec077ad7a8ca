// Quantities, prices and totals of 1e12 and more, or not finite, are refused when a bill is
// loaded, with a message that names the position and the value; anything below loads.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestFiles.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"
#include "gaeb/GaebReader.h"
#include "gaeb/GaebXmlReader.h"

using namespace quendal;
using quendal::test::TTempDir;

namespace {

const std::string TooLarge =
    " ist zu groß; Mengen, Preise und Beträge müssen unter 1.000.000.000.000 liegen.";

// The message loading gives, empty when the file loads.
std::string LoadMessage(const std::u16string& File) {
  try {
    OpenGaebFile(File);
    return "";
  } catch (const Exception& E) {
    return E.what();
  }
}

// One position 01.0010 in both formats, its keys as DA XML and GAEB 2000 write them.
struct TPos {
  std::string Qty, UP, IT;
};

std::string XmlBill(const TPos& P) {
  auto El = [](const char* N, const std::string& V) {
    return V.empty() ? std::string() : "<" + std::string(N) + ">" + V + "</" + N + ">";
  };
  return "<GAEB><Award><BoQ><BoQInfo><BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>"
         "<BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo><BoQBody>"
         "<BoQCtgy RNoPart='1'><BoQBody><Itemlist><Item RNoPart='10'>" +
         El("Qty", P.Qty) + El("UP", P.UP) + El("IT", P.IT) +
         "</Item></Itemlist></BoQBody></BoQCtgy></BoQBody></BoQ></Award></GAEB>";
}

std::string P2000Bill(const TPos& P) {
  auto Key = [](const char* N, const std::string& V) {
    return V.empty() ? std::string() : "[" + std::string(N) + "]" + V + "[end]\n";
  };
  return "#begin[GAEB]\n#begin[Vergabe]\n#begin[LV]\n#begin[LVInfo]\n"
         "#begin[LVGlied]\n[Laenge]2[end]\n#end[LVGlied]\n#begin[LVGlied]\n[Laenge]4[end]\n"
         "#end[LVGlied]\n#end[LVInfo]\n#begin[LVBereich]\n[OZ]01[end]\n#begin[Position]\n"
         "[OZ]010010[end]\n" +
         Key("Menge", P.Qty) + Key("EP", P.UP) + Key("GB", P.IT) + "#end[Position]\n";
}

} // namespace

TEST(Amounts, RefusedFromOneBillionOnInBothFormats) {
  struct {
    TPos Pos;
    std::string Message;  // empty: the file loads
  } Cases[] = {
      {{"1", "999999999999.99", ""}, ""},
      {{"-999999999999.99", "1", ""}, ""},
      {{"", "", "999999999999.99"}, ""},
      {{"1", "1000000000000", ""}, "Der Einheitspreis 1000000000000"},
      {{"-1000000000000", "1", ""}, "Die Menge -1000000000000"},
      {{"", "", "-1000000000000"}, "Der Gesamtbetrag -1000000000000"},
      {{"1", "1.7e308", ""}, "Der Einheitspreis 1,7E+308"},
      {{"1", "5", "1e12"}, "Der Gesamtbetrag 1000000000000"},  // even where the product counts
      // The total that quantity and price make is checked too; just below the bound it loads.
      {{"1000000", "1000000", ""}, "Der Gesamtbetrag aus Menge und Einheitspreis 1000000000000"},
      {{"1000000", "999999.99", ""}, ""},
  };
  TTempDir Dir;
  int N = 0;
  for (const auto& C : Cases) {
    const std::string Want = C.Message.empty() ? "" : "Position 01.0010: " + C.Message + TooLarge;
    // GAEB 2000 writes a decimal comma; the point of the DA XML numbers would read as a
    // thousands separator there.
    TPos P2 = C.Pos;
    for (std::string* V : {&P2.Qty, &P2.UP, &P2.IT})
      for (char& Ch : *V) Ch = Ch == '.' ? ',' : Ch;
    const std::string Xml = XmlBill(C.Pos);
    EXPECT_EQ(LoadMessage(Dir.Write("a" + std::to_string(N) + ".x84", Xml)), Want) << Xml;
    const std::string P2000 = P2000Bill(P2);
    EXPECT_EQ(LoadMessage(Dir.Write("a" + std::to_string(N) + ".p84", P2000)), Want) << P2000;
    ++N;
  }
}

TEST(Amounts, FixturesNameThePositionAndTheValue) {
  const std::string Data = QUENDAL_TEST_DATA;
  EXPECT_EQ(LoadMessage(Utf8ToUtf16(Data + "/xml/amount-huge.x83")),
            "Position 01.0020: Der Einheitspreis 1,7E+308" + TooLarge);
  EXPECT_EQ(LoadMessage(Utf8ToUtf16(Data + "/p2000/amount-huge.p83")),
            "Position 01.0010: Der Gesamtbetrag aus Menge und Einheitspreis 1000000000000" + TooLarge);
}

TEST(Amounts, CheckNamesNonFiniteValuesAndPositionsWithoutNumber) {
  struct {
    double Value;
    const char* OZ;
    std::string Message;
  } Cases[] = {
      {std::numeric_limits<double>::infinity(), "02.0030",
       "Position 02.0030: Die Menge unendlich ist keine gültige Zahl."},
      {-std::numeric_limits<double>::infinity(), "", 
       "Position ohne Ordnungszahl: Die Menge -unendlich ist keine gültige Zahl."},
      {std::nan(""), "1", "Position 1: Die Menge NaN ist keine gültige Zahl."},
      {1234567890123.5, "1", "Position 1: Die Menge 1234567890123,5" + TooLarge},
  };
  for (const auto& C : Cases) {
    TGaebDoc Doc;
    auto Area = std::make_unique<TGaebItem>(gkBereich);
    auto Pos = std::make_unique<TGaebItem>(gkPosition);
    Pos->Parent = Area.get();
    Pos->OZ = Utf8ToUtf16(C.OZ);
    Pos->Menge = C.Value;
    Pos->HasMenge = true;
    Area->Children.push_back(std::move(Pos));
    Doc.Items.push_back(std::move(Area));
    try {
      CheckAmounts(Doc);
      ADD_FAILURE() << C.Message;
    } catch (const Exception& E) {
      EXPECT_EQ(E.what(), C.Message);
    }
  }
}
