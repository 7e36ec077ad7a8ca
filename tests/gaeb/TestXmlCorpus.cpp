// Every public sample file: DA XML files load with the expected bill or, when
// they hold none, are refused; GAEB 90 files are refused, GAEB 2000 files reach
// their own reader. The expected
// counts and totals were taken from the files with a separate script (area,
// position, surcharge item and note elements under Award/BoQ/BoQBody, execution
// descriptions counting as notes; totals in exact decimals: quantity times unit
// price rounded to cents and less the item's discount, else the stated total, else
// the surcharge on its base, without contingency positions without total,
// alternative positions and positions that "entfällt"; every area and the bill
// after their own lump sum, percentage and amount off; alternative areas in no
// total and counted with the excluded items), the single values by reading the
// files.

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

// QUENDAL_SAMPLES names the root of the sample tree; every relative path in Rows and NoBill is
// resolved against it.
const fs::path Samples = QUENDAL_SAMPLES;
// Compared with the whole what() text, so any rewording of the refusal breaks the test.
const std::string Gaeb90Msg = "GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.";

// Expands to an if statement whose body is GTEST_SKIP, which returns from the test. Use it only as
// a statement on its own, since an else after it would bind to its if.
#define REQUIRE_SAMPLES()                                                                   \
  if (!fs::is_directory(Samples))                                                           \
  GTEST_SKIP() << "Beispieldateien nicht vorhanden (" << Samples.string() << "), übersprungen"

// Paths are built in UTF-8 and converted to UTF-16 for OpenGaebFile; some sample names hold
// non-ASCII letters.
std::unique_ptr<TGaebDoc> Open(const std::string& Rel) {
  return OpenGaebFile(Utf8ToUtf16((Samples / Rel).string()));
}

// Visits items depth first in document order without recursion. Roots and children are pushed in
// reverse so the first child is popped first, and each item is visited before its children.
void ForEach(const TGaebDoc& Doc, const std::function<void(const TGaebItem&)>& F) {
  std::vector<const TGaebItem*> Stack;
  for (auto I = Doc.Items.rbegin(); I != Doc.Items.rend(); ++I) Stack.push_back(I->get());
  while (!Stack.empty()) {
    const TGaebItem* It = Stack.back();
    Stack.pop_back();
    F(*It);
    for (auto I = It->Children.rbegin(); I != It->Children.rend(); ++I) Stack.push_back(I->get());
  }
}

// Returns the first match in visiting order. When no item has the OZ it throws std::runtime_error,
// so the test fails with a message instead of dereferencing null.
const TGaebItem& ByOZ(const TGaebDoc& Doc, const std::u16string& OZ) {
  const TGaebItem* Found = nullptr;
  ForEach(Doc, [&](const TGaebItem& I) {
    if (!Found && I.OZ == OZ) Found = &I;
  });
  if (!Found) throw std::runtime_error("OZ not found: " + Utf16ToUtf8(OZ));
  return *Found;
}

// Expected values for one sample file. Excluded counts items with their Excluded flag set,
// whatever their kind.
struct TRow {
  const char* File;
  int Areas, Positions, Notes, Excluded;
  double Total;
};

// Each file is matched by its relative path with forward slashes; a loadable file that has no row
// is reported as a failure.
const TRow Rows[] = {
    {"bvbs-3.3/BVBS_Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 11 06 2021.x84", 12, 28, 0, 0, 2000000.00},
    {"bvbs-3.3/GAEB Pruefdatei GAEB DA XML 3.3 - Texterstellung V 11 06 2021.x81", 10, 18, 6, 0, 0},
    {"bvbs-3.3/GAEB Pruefdatei GAEB DA XML 3.3 - Texterstellung V 11 06 2021.x82", 10, 18, 6, 0, 0.00},
    {"bvbs-3.3/Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 04 04 2024.x83", 12, 28, 4, 1, 0},
    {"dangl-examples/GAEBXML_DE.X86", 4, 6, 1, 0, 57550.00},
    {"dangl-examples/gaebxml.x83", 3, 6, 1, 0, 0},
    {"ddrews-testdata/1561 - 02_ROHBAUARBEITEN.X83", 11, 69, 1, 0, 0},
    {"ddrews-testdata/1561 - 03_ZIMMERERARBEITEN.X83", 3, 20, 1, 0, 0},
    {"ddrews-testdata/1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.X83", 9, 49, 1, 0, 0},
    {"ddrews-testdata/1561 - 08_GERÜSTBAUARBEITEN.X83", 2, 22, 1, 0, 0},
    {"ddrews-testdata/1561 - 09_FENSTERBAUARBEITEN.X83", 3, 18, 2, 0, 0},
    {"ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB XML 3.1.x83", 13, 106, 32, 14, 0},
    {"ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB XML 3.2.x83", 13, 106, 32, 14, 0},
    {"ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83", 13, 106, 32, 14, 0},
    {"ddrews-testdata/Flechtingen GS AA.x83", 41, 585, 24, 0, 0},
    {"ddrews-testdata/LV_Los01.X83", 3, 13, 1, 0, 0},
    {"ddrews-testdata/LV_Los02.X83", 24, 121, 9, 0, 0},
    {"gaeb-musterdateien/Musterdatei_2004-001.X81", 22, 83, 14, 10, 0},
    {"gaeb-musterdateien/Musterdatei_2004-001.X83", 22, 83, 14, 10, 0},
    {"gaeb-musterdateien/Musterdatei_2004-001.X84", 22, 83, 1, 0, 1421009864.84},
    {"gaeb-musterdateien/Musterdatei_2004-001.X86", 22, 83, 14, 10, 1421004081.15},
    {"gaeb-musterdateien/Musterdatei_2004-002.X86", 0, 10, 0, 2, 22847.43},
    {"gaeb-musterdateien/Musterdatei_2004-003.X86", 682, 2560, 0, 0, 1511654.40},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X81", 22, 74, 15, 10, 0},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X83", 22, 74, 15, 10, 0},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X84", 22, 74, 2, 0, 1421009751.84},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001.X86", 22, 74, 15, 10, 1421003968.15},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-001b.X83", 22, 74, 15, 10, 0},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-002.X86", 0, 10, 0, 2, 22847.43},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-003.X86", 682, 2560, 0, 0, 1511654.40},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-004.X83", 2, 9, 1, 0, 0},
    {"gaeb-musterdateien/Musterdatei_3.1_2008-004.X86", 2, 9, 1, 0, 10800.00},
    {"gaeb-musterdateien/aus-dem-handbuch_gaebxml30.x83", 5, 26, 2, 9, 0},
    {"gaeb-musterdateien/aus-dem-handbuch_gaebxml31.x83", 5, 26, 2, 9, 0},
    {"gaeb-php/boq.x83", 3, 6, 0, 2, 0},
    {"gaeb-php/components.x84", 1, 3, 0, 0, 509.25},
    {"gaeb-php/confirmation.x87", 1, 2, 0, 0, 3475.00},
    {"gaeb-php/contract.x86", 1, 2, 0, 0, 3475.00},
    {"gaeb-php/description.x80", 1, 2, 0, 0, 0},
    {"gaeb-php/markup.x83", 2, 4, 2, 0, 0},
    {"gaeb-php/minimal.x83", 0, 0, 0, 0, 0},
    {"gaeb-php/nachtrag.x86", 3, 4, 0, 0, 4575.00},
    {"gaeb-php/nonconforming.x83", 0, 1, 0, 0, 0},
    {"gaeb-php/priced.x84", 2, 2, 0, 0, 1450.00},
    {"gaeb-php/realistic.x84", 3, 4, 0, 0, 9166.55},
    {"systori/25144280.x83", 3, 19, 1, 0, 0},
    {"systori/Dachabdichtungsarbeiten.x83", 9, 123, 14, 0, 0},
    {"systori/gaeb.x83", 6, 13, 5, 0, 0},
    {"systori/gaeb2.x83", 28, 170, 7, 0, 0},
    {"systori/gaeb3.x83", 25, 227, 11, 0, 0},
    {"systori/lv_zimmermann.x83", 9, 126, 3, 0, 0},
};

// Invoices hold no award and so no bill: they are refused, naming their phase.
const std::pair<const char*, const char*> NoBill[] = {
    {"gaeb-php/invoice.x89", "Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89)."},
    {"gaeb-php/supporting.x89b", "Die Datei enthält kein Leistungsverzeichnis (Datenaustauschphase 89B)."},
};

// Lower-cases byte by byte through unsigned char, so bytes above 0x7F never reach tolower as
// negative values.
std::string Lower(std::string S) {
  for (char& C : S) C = char(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

} // namespace

// Sorts each regular file by its lower-cased extension. Files with .x8 must load or be refused as
// listed, files with .d8 must be refused with the GAEB 90 message, and files with .p8 must load as
// GAEB 2000; other files are ignored.
TEST(XmlCorpus, EveryFileIsDetectedAndLoaded) {
  REQUIRE_SAMPLES();
  int Xml = 0, Gaeb90 = 0, P2000 = 0;
  for (const auto& E : fs::recursive_directory_iterator(Samples)) {
    if (!E.is_regular_file()) continue;
    std::string Ext = Lower(E.path().extension().string());
    std::string Name = E.path().string();
    // rfind at position 0 only tests the prefix, so .x83, .x89b and the like all match.
    if (Ext.rfind(".x8", 0) == 0) {
      ++Xml;
      // generic_string gives forward slashes on every platform, matching the table entries.
      std::string Rel = fs::relative(E.path(), Samples).generic_string();
      auto Refused = std::find_if(std::begin(NoBill), std::end(NoBill),
                                  [&](const auto& N) { return Rel == N.first; });
      if (Refused != std::end(NoBill)) {
        try {
          // Loading successfully is the failure here; a refusal must carry exactly the message for
          // its phase.
          OpenGaebFile(Utf8ToUtf16(Name));
          ADD_FAILURE() << "file without a bill accepted: " << Rel;
        } catch (const Exception& Ex) {
          EXPECT_STREQ(Ex.what(), Refused->second) << Rel;
        }
        continue;
      }
      // A load error for a listed file escapes as an exception and fails the test.
      auto Doc = OpenGaebFile(Utf8ToUtf16(Name));
      EXPECT_EQ(Doc->FileFormat, gfXml) << Name;
      // rfind at position 0 returns 0 only when SourceFormat starts with the prefix.
      EXPECT_EQ(Doc->SourceFormat.rfind(u"GAEB DA XML 3.", 0), 0u) << Name;
      auto R = std::find_if(std::begin(Rows), std::end(Rows),
                            [&](const TRow& Row) { return Rel == Row.File; });
      if (R == std::end(Rows)) {
        ADD_FAILURE() << "no expected counts for " << Rel;
        continue;
      }
      int Areas = 0, Positions = 0, Notes = 0, Excluded = 0;
      ForEach(*Doc, [&](const TGaebItem& I) {
        // Each comparison adds 0 or 1, so an item counts toward at most one kind and,
        // independently, toward Excluded.
        Areas += I.Kind == gkBereich;
        Positions += I.Kind == gkPosition;
        Notes += I.Kind == gkHinweis;
        Excluded += I.Excluded;
      });
      EXPECT_EQ(Areas, R->Areas) << Rel;
      EXPECT_EQ(Positions, R->Positions) << Rel;
      EXPECT_EQ(Notes, R->Notes) << Rel;
      EXPECT_EQ(Excluded, R->Excluded) << Rel;
      // Half a cent of tolerance allows for double rounding against totals taken in exact
      // decimals.
      EXPECT_NEAR(Doc->Total(), R->Total, 0.005) << Rel;
    } else if (Ext.rfind(".d8", 0) == 0) {
      ++Gaeb90;
      // Numbered first records ("00") and text records ("T0") alike.
      try {
        OpenGaebFile(Utf8ToUtf16(Name));
        ADD_FAILURE() << "GAEB 90 file accepted: " << Name;
      } catch (const Exception& Ex) {
        EXPECT_EQ(Ex.what(), Gaeb90Msg) << Name;
      }
    } else if (Ext.rfind(".p8", 0) == 0) {
      ++P2000;
      auto Doc = OpenGaebFile(Utf8ToUtf16(Name));
      EXPECT_EQ(Doc->FileFormat, gfP2000) << Name;
    }
  }
  // The 53 XML files are the 51 entries of Rows plus the two in NoBill.
  EXPECT_EQ(Xml, 53);
  EXPECT_EQ(Gaeb90, 7);
  EXPECT_EQ(P2000, 13);
}

// Spot checks of single values; each block opens its own document.
TEST(XmlCorpus, HandReadValues) {
  REQUIRE_SAMPLES();
  {
    // BOM, version 3.2; six priced positions: 800 + 8550 + 3600 + 4200 + 32000 + 8400.
    auto Doc = Open("dangl-examples/GAEBXML_DE.X86");
    EXPECT_EQ(Doc->SourceFormat, u"GAEB DA XML 3.2");
    EXPECT_EQ(Doc->DP, u"86");
    // Lens gives the digit count of each OZ level, areas first and the position last; 2, 2, 3 fits
    // 01.01.001.
    EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 2, 3}));
    EXPECT_EQ(Doc->LVDatum, u"07.01.2019");
    EXPECT_EQ(Doc->AGAdresse.at(0), u"Georg Dangl");
    // The note straight in the bill body comes first, then the first area.
    EXPECT_EQ(Doc->Items.at(0)->Kind, gkHinweis);
    EXPECT_EQ(Doc->Items.at(0)->Kurztext, u"Abgabe bis 15. August");
    EXPECT_EQ(ParasToPlainText(Doc->Items.at(0)->Langtext), u"Dies ist ein Beispielprojekt");
    EXPECT_EQ(Doc->Items.at(1)->OZ, u"01");
    EXPECT_EQ(Doc->Items.at(1)->Kurztext, u"Hauptgeb\u00e4ude");
    EXPECT_EQ(ByOZ(*Doc, u"01.01.001").Kurztext, u"Baustelleneinrichtung");
    // Two positions hold their short text in Description itself.
    EXPECT_EQ(ByOZ(*Doc, u"02.02.004").Kurztext, u"Decken, Stahlbeton");
    EXPECT_EQ(ByOZ(*Doc, u"02.02.005").Kurztext, u"Wand, 20cm, Stahlbeton");
    const TGaebItem& P = ByOZ(*Doc, u"02.02.002");
    // A quantity of 600 at a unit price of 6 gives 3600, one of the six amounts summed above.
    EXPECT_EQ(P.Menge, 600);
    EXPECT_EQ(P.ME, u"m\u00b3");
    EXPECT_EQ(P.EP, 6);
    EXPECT_EQ(P.Langtext.at(0).PlainText(),
              u"Wiederverf\u00fcllen von nicht entsorgtem Material, anf\u00fcllen an zu "
              u"errichtendes Geb\u00e4ude");
    // 800 + 8550 + 3600 + 4200 + 32000 + 8400 = 57550, so the total is the plain sum of the
    // positions.
    EXPECT_DOUBLE_EQ(Doc->Total(), 57550.0);
  }
  {
    auto Doc = Open("gaeb-musterdateien/Musterdatei_2004-001.X86");
    EXPECT_EQ(Doc->SourceFormat, u"GAEB DA XML 3.0");
    EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 2, 4}));
    EXPECT_EQ(Doc->LVDatum, u"25.11.2004");
    const TGaebItem& First = ByOZ(*Doc, u"01.10.10.0010");
    EXPECT_EQ(First.Kurztext, u"Gel\u00e4nde abr\u00e4umen");
    EXPECT_EQ(First.ME, u"psch");
    EXPECT_EQ(First.EP, 5400);
    EXPECT_EQ(ByOZ(*Doc, u"01.10.20.0010").PosLabel, u"Grundposition (Gruppe 1)");
    // The base position stays in the total, while its alternative is marked Excluded.
    EXPECT_FALSE(ByOZ(*Doc, u"01.10.20.0010").Excluded);
    EXPECT_EQ(ByOZ(*Doc, u"01.10.20.0020").PosLabel, u"Wahlposition (Gruppe 1)");
    EXPECT_TRUE(ByOZ(*Doc, u"01.10.20.0020").Excluded);
    EXPECT_EQ(ByOZ(*Doc, u"01.10.25.0010").Bedarf, u"Bedarfsposition mit GB");
    // Only two area levels are declared: the third keeps its number unpadded.
    EXPECT_EQ(ByOZ(*Doc, u"02.01.1.0020A").ME, u"Std");
  }
  {
    auto Doc = Open("bvbs-3.3/Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 04 04 2024.x83");
    // Three-digit area numbers, as in 001.002.0040.
    EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{3, 3, 4}));
    EXPECT_EQ(Doc->VergNr, u"BVBS-4711");
    EXPECT_EQ(Doc->LVDatum, u"04.04.2024");
    EXPECT_EQ(ByOZ(*Doc, u"001.001.0010A").Bedarf, u"Bedarfsposition mit GB");
    EXPECT_EQ(ByOZ(*Doc, u"001.002.0040").PosLabel, u"Grundposition (Gruppe 1)");
    EXPECT_EQ(ByOZ(*Doc, u"001.002.0050").PosLabel, u"Wahlposition (Gruppe 1)");
    EXPECT_TRUE(ByOZ(*Doc, u"001.002.0050").Excluded);
  }
  {
    // Byte-order mark and CRLF.
    auto Doc = Open("bvbs-3.3/GAEB Pruefdatei GAEB DA XML 3.3 - Texterstellung V 11 06 2021.x81");
    EXPECT_EQ(Doc->DP, u"81");
    EXPECT_EQ(ByOZ(*Doc, u"01.02.0030").Kurztext,
              u"Oberboden abtragen, lagern d= 30 cm Bodengruppe 4");
  }
  {
    auto Doc = Open("ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83");
    EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{1, 1, 2}));
    EXPECT_EQ(Doc->PrjName, u"3726-1");
    const TGaebItem& P = ByOZ(*Doc, u"1.2.04");
    EXPECT_EQ(P.Bedarf, u"Bedarfsposition ohne GB");
    // A contingency position without total must be marked Excluded.
    EXPECT_TRUE(P.Excluded);
    EXPECT_EQ(P.ME, u"Satz");
  }
  {
    // 1.3 MB on a single line, five area levels.
    auto Doc = Open("gaeb-musterdateien/Musterdatei_2004-003.X86");
    // Five levels, four of them areas, as in 01.10.10.10.10.0001.
    EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 2, 2, 2, 4}));
    EXPECT_EQ(ByOZ(*Doc, u"01.10.10.10.10.0001").Kurztext, u"Position");
    EXPECT_EQ(Doc->VergNr, u"V-3456789012345");
  }
  {
    auto Doc = Open("gaeb-php/boq.x83");
    EXPECT_EQ(ByOZ(*Doc, u"03.0030").Bedarf, u"Bedarfsposition mit GB");
    EXPECT_EQ(ByOZ(*Doc, u"03.00401").PosLabel, u"Wahlposition (Gruppe 1)");
    // This position must come out with HasMenge unset.
    EXPECT_FALSE(ByOZ(*Doc, u"01.02.0020").HasMenge);
  }
}
