// The DA XML loader: header data, the bill tree and hostile or broken files.

#include <gtest/gtest.h>

#include "RtfTestUtil.h"
#include "TestFiles.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "gaeb/GaebXmlReader.h"
#include "gaeb/XmlDom.h"

using namespace quendal;
using quendal::test::DumpParas;
using quendal::test::ReadAll;
using quendal::test::TTempDir;

namespace {

const std::string XmlData = std::string(QUENDAL_TEST_DATA) + "/xml/";

std::unique_ptr<TGaebDoc> LoadText(const std::string& Xml) {
  TTempDir Dir;
  return LoadDaXmlFile(Dir.Write("t.x83", Xml));
}

// A document with the usual breakdown (2, 2, item 4) around Body.
std::string WithBody(const std::string& Body,
                     const std::string& Bkdn = "<BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>"
                                               "<BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>"
                                               "<BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn>") {
  return "<GAEB><Award><BoQ><BoQInfo>" + Bkdn + "</BoQInfo><BoQBody>" + Body +
         "</BoQBody></BoQ></Award></GAEB>";
}

std::string U8(const std::u16string& S) { return Utf16ToUtf8(S); }

const std::u16string TooDeep =
    u"Die Datei ist zu tief verschachtelt: mehr als 257 ineinander geschachtelte XML-Elemente.";

std::string Expect(const std::string& Xml, const char* Fragment) {
  try {
    LoadText(Xml);
    return "no error";
  } catch (const Exception& E) {
    std::string W = E.what();
    return W.find(Fragment) != std::string::npos ? "" : W;
  }
}

} // namespace

TEST(XmlReader, HeaderData) {
  auto Doc = LoadText(R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA86/3.2">
  <GAEBInfo><Version> 3.2 </Version><ProgSystem>Prog</ProgSystem></GAEBInfo>
  <PrjInfo><NamePrj>P-1</NamePrj><LblPrj>Neubau</LblPrj><Cur>DEM</Cur></PrjInfo>
  <Award>
    <DP>86</DP>
    <AwardInfo><Cur>EUR</Cur></AwardInfo>
    <OWN><Address><Name1>Stadt Holmtal</Name1><Name3>Bauamt</Name3><Street>Markt 1</Street>
      <PCode>24103</PCode><City>Holmtal</City></Address><AwardNo>V-7</AwardNo></OWN>
    <AddText><OutlineAddText>Titel</OutlineAddText><DetailAddText><p>Erste</p><p>Zweite</p></DetailAddText></AddText>
    <Other/>
    <addtext><p>Ganz <b>fett</b></p></addtext>
    <BoQ>
      <BoQInfo><Name>LV 1</Name><LblBoQ>Rohbau</LblBoQ><Date>2019-01-07</Date>
        <BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn>
        <BoQBkdn><Type>boqlevel</Type><Length>x</Length></BoQBkdn>
        <BoQBkdn><Type>Item</Type><Length>3</Length></BoQBkdn>
        <BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn>
        <BoQBkdn><Type>Index</Type><Length>1</Length></BoQBkdn>
      </BoQInfo>
    </BoQ>
  </Award>
</GAEB>)");
  EXPECT_EQ(Doc->FileFormat, gfXml);
  ASSERT_TRUE(Doc->XmlDoc);
  EXPECT_EQ(Doc->XmlNamespace, u"http://www.gaeb.de/GAEB_DA_XML/DA86/3.2");
  EXPECT_EQ(Doc->SourceFormat, u"GAEB DA XML 3.2");
  EXPECT_EQ(Doc->ProgSystem, u"Prog");
  EXPECT_EQ(Doc->PrjName, u"P-1");
  EXPECT_EQ(Doc->PrjBez, u"Neubau");
  EXPECT_EQ(Doc->Waehrung, u"EUR");
  EXPECT_EQ(Doc->DP, u"86");
  EXPECT_EQ(Doc->VergNr, u"V-7");
  EXPECT_EQ(Doc->AGAdresse,
            (std::vector<std::u16string>{u"Stadt Holmtal", u"Bauamt", u"Markt 1", u"24103 Holmtal"}));
  EXPECT_EQ(U8(Doc->XmlOwnRaw).rfind("<OWN><Address><Name1>", 0), 0u);
  EXPECT_EQ(Doc->LVName, u"LV 1");
  EXPECT_EQ(Doc->LVBez, u"Rohbau");
  EXPECT_EQ(Doc->LVDatum, u"07.01.2019");
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 0, 4}));
  // Two blocks: the first one's title in bold above its detail text, the whole second one.
  EXPECT_EQ(DumpParas(Doc->Vorbemerkungen), "[b:Titel]\n[Erste]\n[Zweite]\n\n[Ganz ][b:fett]");
  EXPECT_EQ(U8(Doc->XmlAddTextRaw).rfind("<AddText>", 0), 0u);
  EXPECT_NE(U8(Doc->XmlAddTextRaw).find("</AddText><addtext>"), std::string::npos);
  EXPECT_TRUE(Doc->Items.empty());
}

TEST(XmlReader, HeaderVariants) {
  struct {
    std::string Xml;
    std::u16string SourceFormat, Waehrung;
    std::vector<std::u16string> Address;
    std::vector<std::int32_t> Lens;
  } Cases[] = {
      {"<X><Award/></X>", u"GAEB DA XML", u"", {}, {0}},
      {"<gaeb><gaebinfo><version/></gaebinfo><prjinfo><cur>EUR</cur></prjinfo>"
       "<award><awardinfo><cur> </cur></awardinfo></award></gaeb>",
       u"GAEB DA XML", u"EUR", {}, {0}},
      {"<G><Award><AwardInfo><Cur>CHF</Cur></AwardInfo><OWN><Address><Name1>A</Name1>"
       "<Street>S</Street><City>C</City></Address></OWN></Award></G>",
       u"GAEB DA XML", u"CHF", {u"A", u"S", u"C"}, {0}},
      {"<G><Award><OWN><Address><Name2>N</Name2><PCode>1</PCode></Address></OWN></Award></G>",
       u"GAEB DA XML", u"", {u"N", u"1"}, {0}},
      {"<G><Award><OWN><Address><Name1> </Name1></Address></OWN></Award></G>", u"GAEB DA XML",
       u"", {}, {0}},
      {"<G><Award><OWN><AwardNo>1</AwardNo></OWN></Award></G>", u"GAEB DA XML", u"", {}, {0}},
      {"<G><Award><BoQ><BoQInfo><BoQBkdn><Type>Item</Type><Length>+5</Length></BoQBkdn>"
       "<BoQBkdn><Type>BoQLevel</Type><Length>1.5</Length></BoQBkdn></BoQInfo></BoQ></Award></G>",
       u"GAEB DA XML", u"", {}, {0, 5}},
  };
  for (const auto& C : Cases) {
    auto Doc = LoadText(C.Xml);
    EXPECT_EQ(Doc->SourceFormat, C.SourceFormat) << C.Xml;
    EXPECT_EQ(Doc->Waehrung, C.Waehrung) << C.Xml;
    EXPECT_EQ(Doc->AGAdresse, C.Address) << C.Xml;
    EXPECT_EQ(Doc->Lens, C.Lens) << C.Xml;
  }
  // A date in another form is kept; no BoQInfo leaves the bill data empty.
  EXPECT_EQ(LoadText(WithBody("", "<Date>7.1.2019</Date>"))->LVDatum, u"7.1.2019");
}

TEST(XmlReader, OrdinalNumbersFollowTheBreakdown) {
  auto Doc = LoadText(WithBody(R"(
    <BoQCtgy RNoPart="1"><LblTx><p>Rohbau</p><p>Teil <b>A</b></p></LblTx><BoQBody>
      <BoQCtgy RNoPart=" 2 "><LblTx>Erdarbeiten</LblTx><BoQBody>
        <Itemlist>
          <Item RNoPart="10" RNoIndex="A"/>
          <Remark><Description><CompleteText><OutlineText>Hinweis</OutlineText></CompleteText></Description></Remark>
          <Item RNoPart="12345"/>
          <Item RNoPart="1a"/>
          <Item RNoIndex="B"/>
          <Item rnopart="7"/>
          <Other RNoPart="9"/>
        </Itemlist>
        <BoQCtgy RNoPart="3"><BoQBody><Itemlist><Item RNoPart="1"/></Itemlist></BoQBody></BoQCtgy>
      </BoQBody></BoQCtgy>
      <Junk><BoQCtgy RNoPart="8"/></Junk>
    </BoQBody></BoQCtgy>
    <itemlist><ITEM RNoPart="5"/></itemlist>
    <Itemlist><Item/></Itemlist>)"));
  ASSERT_EQ(Doc->Items.size(), 3u);
  const TGaebItem& A = *Doc->Items[0];
  EXPECT_EQ(A.Kind, gkBereich);
  EXPECT_EQ(A.OZ, u"01");
  EXPECT_EQ(A.Kurztext, u"Rohbau Teil A");
  EXPECT_EQ(A.KurztextOrig, A.Kurztext);
  EXPECT_EQ(U8(A.KurztextRaw), "<LblTx><p>Rohbau</p><p>Teil <b>A</b></p></LblTx>");
  EXPECT_EQ(A.Parent, nullptr);
  ASSERT_EQ(A.Children.size(), 1u);
  const TGaebItem& B = *A.Children[0];
  EXPECT_EQ(B.OZ, u"01.02");
  EXPECT_EQ(B.Parent, &A);
  std::vector<std::u16string> Got;
  for (const auto& C : B.Children) {
    Got.push_back(C->OZ);
    EXPECT_EQ(C->Parent, &B);
  }
  // Positions, the note in its place, and the third level beyond the breakdown.
  EXPECT_EQ(Got, (std::vector<std::u16string>{u"01.02.0010A", u"", u"01.02.12345", u"01.02.1a",
                                              u"01.02B", u"01.02", u"01.02.3"}));
  EXPECT_EQ(B.Children[1]->Kind, gkHinweis);
  EXPECT_EQ(B.Children[1]->Kurztext, u"Hinweis");
  EXPECT_EQ(B.Children[6]->Kind, gkBereich);
  EXPECT_EQ(B.Children[6]->Children[0]->OZ, u"01.02.3.0001");
  // Item lists directly in the top body: no prefix, no parent.
  EXPECT_EQ(Doc->Items[1]->OZ, u"0005");
  EXPECT_EQ(Doc->Items[1]->Parent, nullptr);
  EXPECT_EQ(Doc->Items[2]->OZ, u"");
  EXPECT_EQ(Doc->Items[1]->XmlSource != nullptr, true);
}

TEST(XmlReader, WithoutItemBreakdownPositionsStayUnpadded) {
  auto Doc = LoadText(WithBody("<BoQCtgy RNoPart='1'><BoQBody><Itemlist><Item RNoPart='10'/>"
                               "</Itemlist></BoQBody></BoQCtgy>",
                               "<BoQBkdn><Type>BoQLevel</Type><Length>3</Length></BoQBkdn>"));
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{3, 0}));
  EXPECT_EQ(Doc->Items[0]->Children[0]->OZ, u"001.10");
}

TEST(XmlReader, LevelLengthsAreBoundedBeforeAnythingIsPadded) {
  auto Bkdn = [](const std::string& Level, const std::string& Item) {
    return "<BoQBkdn><Type>BoQLevel</Type><Length>" + Level + "</Length></BoQBkdn>"
           "<BoQBkdn><Type>Item</Type><Length>" + Item + "</Length></BoQBkdn>"
           "<BoQBkdn><Type>Index</Type><Length>99999</Length></BoQBkdn>";
  };
  const std::string Body =
      "<BoQCtgy RNoPart='1'><BoQBody><Itemlist><Item RNoPart='7'/></Itemlist></BoQBody></BoQCtgy>";
  auto Doc = LoadText(WithBody(Body, Bkdn("255", "255")));
  EXPECT_EQ(Doc->Items[0]->Children[0]->OZ,
            std::u16string(254, u'0') + u"1." + std::u16string(254, u'0') + u"7");
  // The index level is not padded, so its length may be anything.
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{255, 255}));

  const std::string Refusal = "Die Datei gibt für eine Stufe der Ordnungszahl eine Länge von ";
  EXPECT_EQ(Expect(WithBody(Body, Bkdn("256", "4")), (Refusal + "256 Stellen an").c_str()), "");
  EXPECT_EQ(Expect(WithBody(Body, Bkdn("2", "+300")), (Refusal + "300 Stellen an").c_str()), "");

  // Tiny files declaring lengths of a hundred million places and more.
  for (const auto& [File, Length] : {std::pair{"level-length-huge.x83", "2000000000"},
                                     std::pair{"item-length-huge.x83", "100000000"}}) {
    try {
      OpenGaebFile(Utf8ToUtf16(XmlData + File));
      ADD_FAILURE() << File << " was loaded";
    } catch (const Exception& E) {
      EXPECT_EQ(std::string(E.what()),
                Refusal + Length + " Stellen an; zulässig sind höchstens 255.") << File;
    }
  }
}

TEST(XmlReader, QuantitiesPricesAndLabels) {
  auto Doc = LoadText(WithBody(R"(<Itemlist>
    <Item RNoPart="1"><Qty> 12.5 </Qty><QU>m²</QU><UP>3.10</UP><IT>99</IT></Item>
    <Item RNoPart="2"><Qty>2</Qty><UP> </UP><IT>7.25</IT><Provis>withouttotal</Provis></Item>
    <Item RNoPart="3"><Provis>WithTotal</Provis><ALNGroupNo>1</ALNGroupNo><ALNSerNo>0</ALNSerNo></Item>
    <Item RNoPart="4"><ALNGroupNo>1</ALNGroupNo><ALNSerNo>00</ALNSerNo></Item>
    <Item RNoPart="5"><ALNGroupNo>2</ALNGroupNo></Item>
    <Item RNoPart="6"><ALNSerNo>1</ALNSerNo><Provis>Other</Provis></Item>
    <Item RNoPart="7"><Provis>WithoutTotal</Provis><ALNGroupNo>3</ALNGroupNo><ALNSerNo/></Item>
  </Itemlist>)"));
  ASSERT_EQ(Doc->Items.size(), 7u);
  const TGaebItem& P1 = *Doc->Items[0];
  EXPECT_TRUE(P1.HasMenge && P1.HasEP && P1.HasGP);
  EXPECT_EQ(P1.Menge, 12.5);
  EXPECT_EQ(P1.EP, 3.10);
  EXPECT_EQ(P1.GP, 99);
  EXPECT_EQ(P1.ME, u"m\u00b2");
  const TGaebItem& P2 = *Doc->Items[1];
  EXPECT_FALSE(P2.HasEP);  // a blank price is no price
  EXPECT_EQ(P2.EP, 0);
  EXPECT_EQ(P2.Bedarf, u"Bedarfsposition ohne GB");
  EXPECT_EQ(P2.BedarfRaw, u"withouttotal");
  EXPECT_TRUE(P2.Excluded);
  struct {
    const char16_t *Bedarf, *Label;
    bool Excluded;
  } Want[] = {{u"Bedarfsposition mit GB", u"Grundposition (Gruppe 1)", false},
              {u"", u"Wahlposition (Gruppe 1)", true},
              {u"", u"Grundposition (Gruppe 2)", false},
              {u"", u"", false},
              {u"Bedarfsposition ohne GB", u"Grundposition (Gruppe 3)", true}};
  for (int I = 0; I < 5; ++I) {
    const TGaebItem& P = *Doc->Items[I + 2];
    EXPECT_EQ(P.Bedarf, Want[I].Bedarf) << I;
    EXPECT_EQ(P.PosLabel, Want[I].Label) << I;
    EXPECT_EQ(P.Excluded, Want[I].Excluded) << I;
  }
  EXPECT_EQ(Doc->Items[5]->BedarfRaw, u"Other");
  // 12.5 * 3.10 = 38.75; the stated total 7.25 of the excluded position does not count.
  EXPECT_DOUBLE_EQ(Doc->Total(), 38.75);
}

// Areas of a group of alternatives, by the rule of the positions: ALNBSerNo empty or exactly
// "0" is the base and counts; any other serial number is an alternative, labelled with its
// group, with a sum of its own that counts in no total, also with a discount of its own and
// inside another alternative. A serial number without a group is no alternative.
TEST(XmlReader, AlternativeAreasCountInNoTotal) {
  auto Area = [](const char* No, const std::string& Marks, const char* UP,
                 const std::string& Inner = "") {
    return "<BoQCtgy RNoPart='" + std::string(No) + "'>" + Marks + "<BoQBody>" + Inner +
           "<Itemlist><Item RNoPart='1'><Qty>1</Qty><UP>" + UP + "</UP></Item></Itemlist>"
           "</BoQBody></BoQCtgy>";
  };
  auto Marks = [](const char* Group, const char* SerNo) {
    return std::string(Group ? "<ALNBGroupNo>" + std::string(Group) + "</ALNBGroupNo>" : "") +
           (SerNo ? "<ALNBSerNo>" + std::string(SerNo) + "</ALNBSerNo>" : "");
  };
  const std::string Discounted = "<ALNBGroupNo>7</ALNBGroupNo><ALNBSerNo>2</ALNBSerNo>"
                                 "<Totals><DiscountPcnt>10</DiscountPcnt></Totals>";
  auto Doc = LoadText(WithBody(
      "<BoQCtgy RNoPart='1'><BoQBody>" + Area("1", Marks("100", "0"), "1") +
      Area("2", Marks("100", "1"), "20") + Area("3", Marks("100", "00"), "300") +
      Area("4", Marks("100", nullptr), "4000") + Area("5", Marks(nullptr, "1"), "50000") +
      Area("6", Discounted, "600000", Area("1", Marks("8", "1"), "7000000")) +
      "</BoQBody></BoQCtgy>" + Area("2", Marks("200", " 3 "), "80000000")));
  ASSERT_EQ(Doc->Items.size(), 2u);
  const TGaebItem& Outer = *Doc->Items[0];
  ASSERT_EQ(Outer.Children.size(), 6u);
  struct {
    const char16_t* Label;
    bool Excluded;
    std::int64_t Own;  // the area's own sum, after its own discount, in cents
  } Want[] = {{u"", false, 100},
              {u"Wahlbereich (Gruppe 100)", true, 2000},
              {u"Wahlbereich (Gruppe 100)", true, 30000},
              {u"", false, 400000},
              {u"", false, 5000000},
              {u"Wahlbereich (Gruppe 7)", true, 54000000}};  // 600.000,00 less 10 %
  for (std::size_t I = 0; I < std::size(Want); ++I) {
    const TGaebItem& A = *Outer.Children[I];
    EXPECT_EQ(A.PosLabel, Want[I].Label) << I;
    EXPECT_EQ(A.Excluded, Want[I].Excluded) << I;
    EXPECT_EQ(A.TotalCents(), Want[I].Own) << I;
  }
  const TGaebItem& Nested = *Outer.Children[5]->Children[0];
  EXPECT_EQ(Nested.PosLabel, u"Wahlbereich (Gruppe 8)");
  EXPECT_TRUE(Nested.Excluded);
  EXPECT_EQ(Nested.TotalCents(), 700000000);
  // The base, the area without a serial number and the one without a group count.
  EXPECT_EQ(Outer.TotalCents(), 100 + 400000 + 5000000);
  const TGaebItem& Top = *Doc->Items[1];
  EXPECT_EQ(Top.PosLabel, u"Wahlbereich (Gruppe 200)");
  EXPECT_EQ(Top.TotalCents(), 8000000000);
  EXPECT_EQ(Doc->TotalCents(), 100 + 400000 + 5000000);
  EXPECT_TRUE(Doc->HasPrices());
}

// What a bill takes off and adds: an item that entfällt, an item's discount, surcharge items
// at their place in the list, and the lump sums, percentages and amounts of the Totals of
// areas and of the bill.
TEST(XmlReader, EntfaelltSurchargesAndDiscounts) {
  auto Doc = LoadDaXmlFile(Utf8ToUtf16(std::string(QUENDAL_TEST_DATA) + "/report/discounts.x86"));
  EXPECT_EQ(Doc->Discount.Pcnt, 5);
  EXPECT_EQ(Doc->Discount.LumpSum, 0);
  ASSERT_EQ(Doc->Items.size(), 2u);
  const TGaebItem& Wall = *Doc->Items[0];
  EXPECT_EQ(Wall.Discount.Pcnt, 10);
  ASSERT_EQ(Wall.Children.size(), 7u);
  const TGaebItem& Dug = *Wall.Children[2];
  EXPECT_EQ(Dug.Discount.Pcnt, 10);
  EXPECT_FALSE(Dug.Excluded);
  const TGaebItem& Gone = *Wall.Children[3];
  EXPECT_TRUE(Gone.NotAppl);
  EXPECT_TRUE(Gone.Excluded);
  EXPECT_TRUE(Gone.HasMenge && Gone.HasEP);
  const TGaebItem& Winter = *Wall.Children[4];
  EXPECT_EQ(Winter.Kind, gkPosition);
  EXPECT_EQ(Winter.OZ, u"01.0050");
  EXPECT_EQ(Winter.Kurztext, u"Zuschlag Winterbau");
  EXPECT_TRUE(Winter.HasMarkup && Winter.HasITMarkup);
  EXPECT_EQ(Winter.Markup, 10);
  EXPECT_EQ(Winter.ITMarkup, 723.69);
  EXPECT_FALSE(Winter.HasGP || Winter.HasMenge || Winter.HasEP);
  const TGaebItem& Small = *Wall.Children[5];
  EXPECT_TRUE(Small.HasGP);
  EXPECT_EQ(Small.GP, 5);
  EXPECT_EQ(Wall.Children[6]->Discount.Pcnt, -5);
  const TGaebItem& Plaster = *Doc->Items[1];
  EXPECT_EQ(Plaster.Discount.LumpSum, 900);
  EXPECT_EQ(Plaster.Discount.Pcnt, 0);
  EXPECT_EQ(Plaster.Discount.Amt, 50);
  // The figures the file states itself: 805,79 less 10 %, 1.000,00 as a lump sum of 900,00
  // less 50,00, and 5 % off the bill.
  EXPECT_EQ(Wall.DiscountSteps().Sum, 80579);
  EXPECT_EQ(Wall.TotalCents(), 72521);
  EXPECT_EQ(Plaster.TotalCents(), 85000);
  EXPECT_EQ(Doc->DiscountSteps().Sum, 157521);
  EXPECT_EQ(Doc->TotalCents(), 149645);

  // An item list takes surcharge items only as positions: elsewhere they are skipped.
  auto Bare = LoadText(WithBody(R"(<MarkupItem RNoPart="1"><IT>5</IT></MarkupItem>
    <Itemlist><MarkupItem RNoPart="2"><Markup>3</Markup></MarkupItem></Itemlist>)"));
  ASSERT_EQ(Bare->Items.size(), 1u);
  EXPECT_EQ(Bare->Items[0]->OZ, u"0002");
  std::int64_t Cents = -1;
  EXPECT_FALSE(Bare->Items[0]->PosTotalCents(Cents));  // a percentage without its base
  EXPECT_FALSE(Bare->HasPrices());
}

TEST(XmlReader, PositionTexts) {
  auto Doc = LoadText(WithBody(R"(<Itemlist>
    <Item RNoPart="1"><Description><CompleteText>
      <DetailTxt><Text><p>Lang <i>kursiv</i></p><p>Zeile 2</p></Text></DetailTxt>
      <OutlineText><OutlTxt><TextOutlTxt><p>Kurz</p><p>text</p></TextOutlTxt></OutlTxt></OutlineText>
    </CompleteText></Description></Item>
    <Item RNoPart="2"/>
    <Item RNoPart="3"><Description><CompleteText>
      <OutlineText><OutlTSA>No</OutlTSA><OutlTxt><TextOutlTxt><span>Nur Text</span></TextOutlTxt></OutlTxt></OutlineText>
    </CompleteText></Description></Item>
    <Item RNoPart="4"><Description><CompleteText><OutlineText>Ohne OutlTxt</OutlineText></CompleteText></Description></Item>
  </Itemlist>)"));
  // A flag beside OutlTxt is no part of the short text.
  EXPECT_EQ(Doc->Items[2]->Kurztext, u"Nur Text");
  EXPECT_EQ(Doc->Items[3]->Kurztext, u"Ohne OutlTxt");
  const TGaebItem& P = *Doc->Items[0];
  EXPECT_EQ(P.Kurztext, u"Kurz text");
  EXPECT_EQ(P.KurztextOrig, u"Kurz text");
  EXPECT_EQ(U8(P.KurztextRaw).rfind("<OutlineText><OutlTxt>", 0), 0u);
  ASSERT_EQ(P.Langtext.size(), 2u);
  ASSERT_EQ(P.Langtext[0].Runs.size(), 2u);
  EXPECT_EQ(P.Langtext[0].Runs[1].Text, u"kursiv");
  EXPECT_TRUE(P.Langtext[0].Runs[1].Style.Has(rsItalic));
  EXPECT_EQ(U8(P.LangtextRaw).rfind("<DetailTxt><Text><p>Lang", 0), 0u);
  const TGaebItem& Q = *Doc->Items[1];
  EXPECT_TRUE(Q.Kurztext.empty() && Q.Langtext.empty() && Q.KurztextRaw.empty() &&
              Q.LangtextRaw.empty());
}

TEST(XmlReader, SourceNodesOutliveTheLoad) {
  auto Doc = LoadText(WithBody("<Itemlist><Item RNoPart='1'><QU>St</QU></Item></Itemlist>"));
  ASSERT_EQ(Doc->Items.size(), 1u);
  EXPECT_EQ(XmlChildText(Doc->Items[0]->XmlSource, u"QU"), u"St");
  EXPECT_EQ(Doc->XmlDoc.use_count(), 1);
}

TEST(XmlReader, BrokenFilesFailWithTheParserMessage) {
  std::string Full = WithBody("<Itemlist><Item RNoPart='1'/></Itemlist>");
  // Cut inside an element, and no root element at all.
  EXPECT_EQ(Expect(Full.substr(0, Full.find("</Itemlist>")),
                   "XML-Fehler in Zeile 1: Premature end of data in tag Itemlist"),
            "");
  EXPECT_EQ(Expect("<?xml version='1.0'?>\n<!-- nur ein Kommentar -->\n", "XML-Fehler"), "");
  // Undeclared prefixes are a namespace error only; the file still loads.
  EXPECT_EQ(LoadText("<GAEB><x:PrjInfo><NamePrj>N</NamePrj></x:PrjInfo><Award/></GAEB>")->PrjName,
            u"N");

  try {
    LoadDaXmlFile(Utf8ToUtf16(XmlData + "truncated.xml"));
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()), "XML-Fehler in Zeile 5: Premature end of data in tag UP line 5");
  }
  try {
    LoadDaXmlFile(u"/nonexistent/quendal/file.x83");
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()),
              "Die Datei „/nonexistent/quendal/file.x83“ kann nicht gelesen werden: "
              "Die Datei oder ihr Ordner existiert nicht.");
  }
}

TEST(XmlReader, HostileDocumentsAreHarmless) {
  // External entities and DTDs that name a local file: the file is never read.
  TTempDir Dir;
  std::string Secret = "TOPSECRET-CONTENT-4711";
  std::u16string SecretFile = Dir.Write("secret.txt", Secret);
  std::u16string SecretDtd = Dir.Write("secret.dtd", "<!ENTITY leak \"" + Secret + "\">");
  for (const char* Name : {"xxe-file.xml", "xxe-param.xml", "xxe-dtd.xml"}) {
    std::string Xml = ReadAll(XmlData + Name);
    for (auto [Key, File] : {std::pair{"@SECRET@", SecretFile}, {"@SECRETDTD@", SecretDtd}})
      for (std::size_t P; (P = Xml.find(Key)) != std::string::npos;)
        Xml.replace(P, std::string(Key).size(), U8(File));
    auto Doc = LoadDaXmlFile(Dir.Write(Name, Xml));
    std::string Everything = U8(XmlNodeRaw(Doc->XmlDoc->DocumentElement())) +
                             U8(XmlNodeText(Doc->XmlDoc->DocumentElement())) + U8(Doc->PrjName);
    for (const auto& I : Doc->Items)
      Everything += U8(I->Kurztext) + U8(ParasToPlainText(I->Langtext)) + U8(I->LangtextRaw);
    EXPECT_EQ(Everything.find(Secret), std::string::npos) << Name;
    EXPECT_EQ(Doc->PrjName.substr(0, 7), u"Projekt") << Name;
  }

  // An entity bomb is stopped by the parser.
  try {
    LoadDaXmlFile(Utf8ToUtf16(XmlData + "billion-laughs.xml"));
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_NE(std::string(E.what()).find("entity reference loop"), std::string::npos) << E.what();
  }

  // More than 257 elements nested in one another is refused; 200 levels load.
  try {
    LoadDaXmlFile(Utf8ToUtf16(XmlData + "deep.xml"));
    ADD_FAILURE();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), TooDeep);
  }
  auto Deep = LoadDaXmlFile(Utf8ToUtf16(XmlData + "deep-ok.xml"));
  EXPECT_EQ(XmlNodeText(Deep->XmlDoc->DocumentElement()), u"x");
}

// The parser's bound on nesting is a limit like the readers' own and named like them: the root
// and 256 levels below it. Lists nested in a position's long text (ten elements down) reach it
// with the 124th list; 123 still load, down to the innermost text.
TEST(XmlReader, NestingBeyondTheParsersLimitIsRefusedInGerman) {
  const auto Lists = [](int N) {
    std::string Text;
    for (int I = 0; I < N; ++I) Text += "<ul><li>";
    Text += "innen";
    for (int I = 0; I < N; ++I) Text += "</li></ul>";
    return WithBody("<Itemlist><Item RNoPart=\"1\"><Description><CompleteText><DetailTxt><Text>" + Text +
                    "</Text></DetailTxt></CompleteText></Description></Item></Itemlist>");
  };
  const auto Doc = LoadText(Lists(123));
  ASSERT_EQ(Doc->Items.size(), 1u);
  EXPECT_EQ(ParasToPlainText(Doc->Items[0]->Langtext).substr(0, 2), u"\u2022 ");
  EXPECT_NE(ParasToPlainText(Doc->Items[0]->Langtext).find(u"innen"), std::u16string::npos);
  for (const int N : {124, 130}) {
    try {
      LoadText(Lists(N));
      ADD_FAILURE() << N << " lists loaded";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), TooDeep) << N;
    }
  }
}

TEST(XmlReader, NotesStraightInABodyKeepTheirPlace) {
  auto Doc = LoadDaXmlFile(Utf8ToUtf16(XmlData + "body-remarks.x83"));
  ASSERT_EQ(Doc->Items.size(), 2u);  // the element inside Totals is no note
  const TGaebItem& First = *Doc->Items[0];
  EXPECT_EQ(First.Kind, gkHinweis);
  EXPECT_EQ(First.Parent, nullptr);
  EXPECT_EQ(First.OZ, u"");
  EXPECT_EQ(First.Kurztext, u"Technische Vorbemerkung");
  EXPECT_EQ(First.KurztextOrig, First.Kurztext);
  EXPECT_EQ(ParasToPlainText(First.Langtext), u"Es gelten die ZTV f\u00fcr Erdarbeiten.");
  EXPECT_EQ(U8(First.LangtextRaw).rfind("<DetailTxt>", 0), 0u);
  EXPECT_NE(First.XmlSource, nullptr);
  const TGaebItem& Area = *Doc->Items[1];
  EXPECT_EQ(Area.OZ, u"01");
  // Notes before and after an item list, in document order, under their area.
  std::vector<std::string> Got;
  for (const auto& C : Area.Children) {
    EXPECT_EQ(C->Parent, &Area);
    Got.push_back(std::string(C->Kind == gkHinweis ? "note " : "position ") + U8(C->OZ) + " " +
                  U8(C->Kurztext) + "|" + U8(ParasToPlainText(C->Langtext)));
  }
  EXPECT_EQ(Got, (std::vector<std::string>{
                     "note  |Hinweis vor der Liste",
                     "position 01.0010 Boden l\u00f6sen|Boden l\u00f6sen und seitlich lagern",
                     "note  Hinweis nach der Liste|"}));
}

TEST(XmlReader, TextsStraightInDescription) {
  const std::string Outline = "<OutlineText><OutlTxt><TextOutlTxt>Kurz</TextOutlTxt></OutlTxt></OutlineText>";
  const std::string Detail = "<DetailTxt><Text><p>Lang</p></Text></DetailTxt>";
  struct {
    std::string Description;
    std::u16string Kurztext, Langtext;
  } Cases[] = {
      {Outline + Detail, u"Kurz", u"Lang"},
      {Outline, u"Kurz", u""},
      {Detail, u"", u"Lang"},
      // With CompleteText, only what it holds counts.
      {"<CompleteText><OutlineText>Innen</OutlineText></CompleteText>" + Outline + Detail, u"Innen", u""},
      {"<CompleteText/>" + Outline, u"", u""},
  };
  for (const char* Element : {"Item", "Remark"}) {
    for (const auto& C : Cases) {
      const std::string Xml = std::string("<Itemlist><") + Element + "><Description>" +
                              C.Description + "</Description></" + Element + "></Itemlist>";
      auto Doc = LoadText(WithBody(Xml));
      ASSERT_EQ(Doc->Items.size(), 1u) << Xml;
      const TGaebItem& I = *Doc->Items[0];
      EXPECT_EQ(I.Kurztext, C.Kurztext) << Xml;
      EXPECT_EQ(I.KurztextOrig, C.Kurztext) << Xml;
      EXPECT_EQ(I.KurztextRaw.empty(), C.Kurztext.empty()) << Xml;
      EXPECT_EQ(ParasToPlainText(I.Langtext), C.Langtext) << Xml;
      EXPECT_EQ(I.LangtextRaw.empty(), C.Langtext.empty()) << Xml;
    }
  }
}

TEST(XmlReader, FilesWithoutABillAreRefused) {
  const std::string None = "Die Datei enthält kein Leistungsverzeichnis.";
  struct {
    std::string Xml, Message;
  } Cases[] = {
      {"<GAEB><Invoice><DP>89</DP><BoQ/></Invoice></GAEB>",
       "Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89)."},
      {"<GAEB><PrjInfo/><Order><DP> 89B </DP></Order></GAEB>",
       "Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89B)."},
      {"<GAEB/>", None},
      {"<Foo><Bar>Text</Bar></Foo>", None},
      {"<GAEB><GAEBInfo/><DP>89</DP></GAEB>", None},  // a phase only counts inside a section
      {"<GAEB><Invoice><DP>" + std::string(9, '8') + "</DP></Invoice></GAEB>", None},
      {"<GAEB><BoQ><BoQBody><Itemlist><Item RNoPart='1'/></Itemlist></BoQBody></BoQ></GAEB>", None},
  };
  for (const auto& C : Cases) EXPECT_EQ(Expect(C.Xml, C.Message.c_str()), "") << C.Xml;
  try {
    OpenGaebFile(Utf8ToUtf16(XmlData + "invoice.x89"));
    ADD_FAILURE() << "invoice.x89 was loaded";
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89).");
  }
  // An award without a bill still loads, as an empty one.
  auto Doc = LoadText("<GAEB><Award><DP>83</DP></Award></GAEB>");
  EXPECT_EQ(Doc->DP, u"83");
  EXPECT_TRUE(Doc->Items.empty());
}

TEST(XmlReader, SubDescriptionsFollowTheLongText) {
  auto Doc = LoadDaXmlFile(Utf8ToUtf16(XmlData + "sub-descriptions.x83"));
  ASSERT_EQ(Doc->Items.size(), 1u);
  const auto& Positions = Doc->Items[0]->Children;
  ASSERT_EQ(Positions.size(), 2u);
  // Each block in file order: its number in bold, the short text as one line, the long text,
  // and the quantity only where one other than zero is stated (the unit is left out with it).
  EXPECT_EQ(DumpParas(Positions[0]->Langtext),
            "[Trennwand herstellen.]\n[Ausführung wie folgt:]\n"
            "\n[b:Unterbeschreibung 1]\n[Unterkonstruktion]\n[aus Stahlblechprofilen,]\n"
            "[i:als Einfachständerwerk.]\n"
            "\n[b:Unterbeschreibung 2]\n[Dämmschicht]\n[Mineralwolle, 40 mm.]\n[Menge: 1.234,500 m2]\n"
            "\n[b:Unterbeschreibung 3]\n[Gipskartonplatten beidseitig.]\n[Menge: 0,250]");
  // The position's own fields are untouched by its parts.
  EXPECT_EQ(Positions[0]->Kurztext, u"Trennwand");
  EXPECT_DOUBLE_EQ(Positions[0]->Menge, 50);
  EXPECT_EQ(Positions[0]->ME, u"m2");
  EXPECT_EQ(U8(Positions[0]->LangtextRaw).find("SubDescr"), std::string::npos);
  EXPECT_EQ(DumpParas(Positions[1]->Langtext), "[Türöffnung ausbilden.]");

  // A sub-description without a number or text still shows where it stands.
  auto Bare = LoadText(WithBody("<Itemlist><Item RNoPart='1'><SubDescr><Qty>2</Qty>"
                                "<QU>St</QU></SubDescr></Item></Itemlist>"));
  EXPECT_EQ(DumpParas(Bare->Items[0]->Langtext), "[b:Unterbeschreibung]\n[Menge: 2,000 St]");
}

TEST(XmlReader, ExecutionDescriptionsBecomeNotes) {
  auto Doc = LoadDaXmlFile(Utf8ToUtf16(XmlData + "perf-descriptions.x83"));
  // Each item in document order: kind, number, short text and long text.
  std::vector<std::string> Got;
  auto Add = [&](const TGaebItem& I, const TGaebItem* Parent) {
    EXPECT_EQ(I.Parent, Parent);
    EXPECT_EQ(I.KurztextOrig, I.Kurztext);
    EXPECT_NE(I.XmlSource, nullptr);
    const char* Kind = I.Kind == gkHinweis ? "note" : I.Kind == gkBereich ? "area" : "position";
    Got.push_back(std::string(Kind) + " " + U8(I.OZ) + "|" + U8(I.Kurztext) + "|" +
                  DumpParas(I.Langtext));
  };
  for (const auto& Top : Doc->Items) {
    Add(*Top, nullptr);
    for (const auto& C : Top->Children) Add(*C, Top.get());
  }
  // Straight in the body or in an item list, each stays at its place; the label is folded
  // to one line, empty parts are left out of the title, every Description adds a block.
  EXPECT_EQ(Got, (std::vector<std::string>{
                     "note |Ausführungsbeschreibung Für alle Beschichtungen|[Untergrund prüfen.]",
                     "area 01|Malerarbeiten|",
                     "note |Ausführungsbeschreibung 1003 Erneuerungsbeschichtung|"
                     "[Erneuerung außen]\n[Erneuerungsbeschichtung]\n[im Außenbereich.]\n"
                     "\n[Schlussbeschichtung]\n[Schlussbeschichtung mit ][b:Lackfarbe][.]",
                     "position 01.0010|Gartenbank beschichten|",
                     "note |Ausführungsbeschreibung 1004|"}));
  // Notes carry no amounts.
  EXPECT_FALSE(Doc->Items[1]->Children[0]->HasMenge);
  EXPECT_DOUBLE_EQ(Doc->Total(), 0);
}

TEST(XmlReader, AdditionalTextsKeepTheirTitles) {
  auto Doc = LoadDaXmlFile(Utf8ToUtf16(XmlData + "addtext-titles.x83"));
  // A title in bold above its body; a body that opens with the title gives it once; an
  // empty title adds nothing; without a body the whole text counts, as before.
  EXPECT_EQ(DumpParas(Doc->Vorbemerkungen),
            "[b:Allgemeine Vertragsbestimmungen]\n[0 Hinweise]\n[Es gilt die VOB/C.]\n"
            "\n[b:Handlungsleitlinie für ][bi:Fremdfirmen ]\n[auf dem Schulgelände]\n"
            "\n[b:Struktur des Verzeichnisses]\n[Das LV hat zwei Ebenen.]\n"
            "\n[Ohne Titel.]\n"
            "\n[Nur ein Titel]");
}
