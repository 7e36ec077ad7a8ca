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
  // An item's discount on an amount of more than 10^26 cents is still reckoned, and the
  // message names what it comes to: 999.999.999.999 times itself, 12,345678901234567 % added.
  std::string Xml = XmlBill({"999999999999", "999999999999", ""});
  Xml.replace(Xml.find("</Item>"), 0, "<DiscountPcnt>-12.345678901234567</DiscountPcnt>");
  EXPECT_EQ(LoadMessage(Dir.Write("d.x84", Xml)),
            "Position 01.0010: Der Gesamtbetrag aus Menge und Einheitspreis "
            "1,1234567890100988E+24" + TooLarge);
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

// A number that the file writes but that is no number is refused at loading, naming the item
// and the text: read as missing, a price would silently leave the totals.
TEST(Amounts, WrittenTextsThatAreNoNumberAreRefused) {
  const std::string Bad = " ist keine gültige Zahl.";
  struct {
    TPos Pos;
    bool Xml, P2000;  // refused in which format
    std::string Message;
  } Cases[] = {
      {{"12,50", "1", ""}, true, false, "Die Menge „12,50“"},
      {{"1", "nan", ""}, true, true, "Der Einheitspreis „nan“"},
      {{"1", "1e400", ""}, true, true, "Der Einheitspreis „1e400“"},
      {{"", "", "0x1p3"}, true, true, "Der Gesamtbetrag „0x1p3“"},
      {{"", "", "1.2.3"}, true, true, "Der Gesamtbetrag „1.2.3“"},
      {{"viel", "1", ""}, true, true, "Die Menge „viel“"},
      {{"1", "INF", ""}, true, true, "Der Einheitspreis „INF“"},
      {{"1", std::string(60, '7') + "x", ""}, true, true,
       "Der Einheitspreis „" + std::string(40, '7') + "…“"},
      {{" ", "  ", ""}, false, false, ""},  // blank is no number, and no error either
  };
  TTempDir Dir;
  int N = 0;
  for (const auto& C : Cases) {
    const std::string Want = "Position 01.0010: " + C.Message + Bad;
    const std::string Xml = XmlBill(C.Pos);
    EXPECT_EQ(LoadMessage(Dir.Write("b" + std::to_string(N) + ".x84", Xml)), C.Xml ? Want : "")
        << Xml;
    const std::string P2000 = P2000Bill(C.Pos);
    EXPECT_EQ(LoadMessage(Dir.Write("b" + std::to_string(N) + ".p84", P2000)), C.P2000 ? Want : "")
        << P2000;
    ++N;
  }
  // The numbers of surcharge items and of the Totals of areas and of the bill alike.
  const std::pair<std::string, std::string> Totals[] = {
      {"<MarkupItem RNoPart='20'><Markup>10 %</Markup></MarkupItem>",
       "Position 01.0020: Der Zuschlag in Prozent „10 %“" + Bad},
      {"<MarkupItem RNoPart='20'><ITMarkup>-</ITMarkup></MarkupItem>",
       "Position 01.0020: Die Bezugssumme des Zuschlags „-“" + Bad},
      {"<Item RNoPart='20'><DiscountPcnt>10,0</DiscountPcnt></Item>",
       "Position 01.0020: Der Nachlass in Prozent „10,0“" + Bad},
  };
  for (const auto& [Element, Message] : Totals) {
    std::string Xml = XmlBill({"1", "2", ""});
    Xml.replace(Xml.find("</Itemlist>"), 0, Element);
    EXPECT_EQ(LoadMessage(Dir.Write("m.x84", Xml)), Message) << Xml;
  }
  std::string Area = XmlBill({"1", "2", ""});
  Area.replace(Area.find("</BoQCtgy>"), 0, "<Totals><DiscountAmt>zehn</DiscountAmt></Totals>");
  EXPECT_EQ(LoadMessage(Dir.Write("a.x84", Area)), "Bereich 01: Der Nachlass „zehn“" + Bad);
  std::string Bill = XmlBill({"1", "2", ""});
  Bill.replace(Bill.find("</BoQInfo>"), 0, "<Totals><TotalLSUM>x</TotalLSUM></Totals>");
  EXPECT_EQ(LoadMessage(Dir.Write("l.x84", Bill)), "Leistungsverzeichnis: Die Pauschalsumme „x“" + Bad);
}

// Sums are reckoned without loss: 10,001 positions of the largest amount and 10,001 of its
// negative give 0,00 in one area; apart, each area's sum reaches 10^16 and is refused with the
// area and the sum. A discount that takes a sum beyond is refused the same way.
TEST(Amounts, SumsFromTenToTheSixteenthAreRefused) {
  auto Bill = [](int Areas, const char* Pcnt) {
    std::string B = "<GAEB><Award><BoQ><BoQInfo><BoQBkdn><Type>BoQLevel</Type><Length>2</Length>"
                    "</BoQBkdn><BoQBkdn><Type>Item</Type><Length>5</Length></BoQBkdn><Totals>"
                    "<DiscountPcnt>" + std::string(Pcnt) + "</DiscountPcnt></Totals></BoQInfo><BoQBody>";
    for (int A = 0; A < Areas; ++A) {
      B += "<BoQCtgy RNoPart='" + std::to_string(A + 1) + "'><BoQBody><Itemlist>";
      for (int I = 0; I < 20002 / Areas; ++I)
        B += "<Item RNoPart='" + std::to_string(I + 1) + "'><IT>" +
             (I < 10001 ? "" : "-") + "999999999999.99</IT></Item>";
      B += "</Itemlist></BoQBody></BoQCtgy>";
    }
    return B + "</BoQBody></BoQ></Award></GAEB>";
  };
  TTempDir Dir;
  const auto Together = OpenGaebFile(Dir.Write("t.x86", Bill(1, "0")));
  EXPECT_EQ(Together->Items[0]->TotalCents(), 0);
  EXPECT_EQ(Together->TotalCents(), 0);
  const std::string Limit = " ist zu groß; Summen müssen unter 10.000.000.000.000.000 liegen.";
  EXPECT_EQ(LoadMessage(Dir.Write("a.x86", Bill(2, "0"))),
            "Bereich 01: Die Summe 10000999999999899,99" + Limit);
  std::string Small = XmlBill({"1", "100000000000", ""});
  Small.replace(Small.find("</BoQInfo>"), 0, "<Totals><DiscountPcnt>-1e10</DiscountPcnt></Totals>");
  EXPECT_EQ(LoadMessage(Dir.Write("d.x86", Small)),
            "Leistungsverzeichnis: Der Nachlass 10000000000000000000,00" + Limit);
}
