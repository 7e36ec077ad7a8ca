// What real bills hold reaches the PDF: for sample bills whose notes stand straight in a bill
// body, whose short texts stand straight in Description, whose area titles stand under BezTx,
// whose preliminary remarks stand under TextRTF, whose positions have sub-descriptions, whose
// item lists hold execution descriptions, whose additional texts have titles or whose texts
// hold lists, and for small files of each of these shapes and of texts with decomposed
// letters, Greek letters, subscripts, ligatures, control characters, invisible characters and
// letters outside the code page, the texts read back from the PDF by pdftotext appear in
// document order, texts that would show something lost do not appear, and no sign reads as a
// "?" the file does not hold, but for the "?" of a sign the code page cannot print.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LayoutTestUtil.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

struct TSampleTexts {
  const char* Name;          // the test's name
  bool Sample;               // in the public samples, else among the test data
  const char* File;
  std::vector<std::string> Texts;  // in document order
  std::vector<std::string> Absent = {};  // nowhere in the text
  // The words that print a "?" for a sign the file holds and the code page cannot (in order).
  std::vector<std::string> Unprintable = {};
};

// The titles of the preliminary remarks of the 1561 bills, each with the start of its body.
const std::vector<std::string> Titles1561 = {
    "Vorbemerkungen", "Allgemeine Technische Vertragsbestimmungen (ATV) DIN 18299 0 Hinweise",
    "Handlungsleitlinie für Handwerker und Fremdfirmen auf dem Schulgelände der Aicher-Scholl-Schule",
    "Adressen der Planungsbeteiligten Bauherr:"};
std::vector<std::string> With(std::vector<std::string> A, const std::vector<std::string>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
const std::vector<std::string> TitlesZtv1561 =
    With(Titles1561, {"Zusätzliche Technische Vertragsbedingungen (ZTV) 1. Ausführungsgrundlage"});

// The texts of the two bills of invisible characters and letters outside the code page, and
// what they printed before: a bullet for delete, "?" for the rest.
const std::vector<std::string> InvisibleLetters = {
    "Wohnanlage Nord", "LV LV 7 – Sanierung Süd", "01 Fassade Lódz West",
    "01.0010 Leuchten Dvorák", "Steuerzeichen A B und C D.",
    "Zeile eins Zeile zwei Absatz zwei", "Nullbreite Richtungsmarke Umkehrung Bytefolge",
    "Emoji ? Ende", "Hersteller Lódz, Dvorák, Wisniowski",
    "Dämpfung 5 m-¹, Anteil 1/3", "Summe 01 Fassade Lódz West"};
const std::vector<std::string> NotPrinted = {"•", "Emoji ?? Ende"};

const TSampleTexts Cases[] = {
    {"BodyRemarksFixture", false, "xml/body-remarks.x83",
     {"Technische Vorbemerkung", "Es gelten die ZTV für Erdarbeiten.", "Erdarbeiten",
      "Hinweis vor der Liste", "Boden lösen", "Boden lösen und seitlich lagern",
      "Hinweis nach der Liste"}},
    {"BezTxTextRtfFixture", false, "p2000/beztx-textrtf.p83",
     {"Vorbemerkungen", "Allgemeine Vertragsbedingungen", "0 Hinweise", "0.1 Angaben zur Baustelle",
      "Baukurzbeschreibung", "Rohbau in Massivbauweise", "01 Rohbau", "Hinweis nur in TextRTF",
      "Stütze betonieren", "Summe 01 Rohbau", "02 Ausbau"}},
    // Letters with a combining mark print composed; signs outside the code page as stand-ins.
    {"SignsFixture", false, "xml/signs.x83",
     {"Neubau Kita Süd", "LV LV 5 – Dämmung lambda <= 0,035", "Gründung für Tür",
      "Wärmedämmung der Bodenplatte",
      "Dämmung lambda <= 0,035 W/(m·K), Rohdichte rho >= 30 kg/m³.",
      "Druckdifferenz Deltap höchstens 50 Pa, CO2-Bilanz nach Datenblatt.",
      "Oberfläche fixiert, Winkel alpha = 90°.", "Summe 01 Gründung für Tür"}},
    // Control characters in remarks, notes, short and long texts print as blanks; a tab
    // still jumps to its stop.
    {"ControlsFixture", false, "p2000/controls.p83",
     {"Auf dem Schulgelände gilt: Fußgänger Zone . Dies bedeutet Vorrang.",
      "Abstand 2,50 m zum Gebäude einhalten", "Bauzaun stellen", "Bauzaun aus Gittern , H = 2,00 m"}},
    // Invisible characters print as nothing, control characters as blanks, separators break
    // the line; letters outside the code page print as their base letter, compatibility
    // characters in their plain form, and a character beyond the plane as one "?".
    {"InvisibleLettersXml", false, "xml/invisible-letters.x83", InvisibleLetters, NotPrinted,
     {"?"}},
    {"InvisibleLettersP2000", false, "p2000/invisible-letters.p83", InvisibleLetters, NotPrinted,
     {"?"}},
    {"DanglXml", true, "dangl-examples/GAEBXML_DE.X86",
     {"Abgabe bis 15. August", "Dies ist ein Beispielprojekt", "Hauptgebäude",
      "Baustelleneinrichtung", "Decken, Stahlbeton", "Wand, 20cm, Stahlbeton"}},
    {"DanglP2000", true, "dangl-examples/GAEB2000_DE.P86",
     {"Hauptgebäude", "Allgemein", "Summe 01.01 Allgemein", "Summe 01 Hauptgebäude", "Bauleistungen",
      "Erd- und Rohbau"}},
    {"PhotovoltaikXml33", true, "ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83",
     {"I. TECHNISCHE ERLÄUTERUNGEN", "2. BAUBESCHREIBUNG", "II. ZUSÄTZLICHE TECHNISCHE VORSCHRIFTEN",
      "KG 440 Elektrische Anlagen Gebäude Bauteil 1", "KG 442 Photovoltaikanlage"}},
    {"PhotovoltaikP2000", true, "ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB 2000.p83",
     {"Vorbemerkungen", "LEISTUNGSVERZEICHNIS", "KG 440 Elektrische Anlagen Gebäude Bauteil 1",
      "KG 442 Photovoltaikanlage", "Summe 1.1 KG 442 Photovoltaikanlage", "KG 444 Verteilung",
      "Summe 1.2 KG 444 Verteilung"}},
    {"RohbauP2000", true, "ddrews-testdata/1561 - 02_ROHBAUARBEITEN.P83",
     {"Auf dem gesamten Schulgelände gilt: Fußgänger Zone . Dies bedeutet Vorrang",
      "Hineinfallen für inder entstehen kann. Flatterband und Trassenband ist",
      "bereits bei Zimmerlautstärke sehr aufgeregt"}},
    {"ZimmererP2000", true, "ddrews-testdata/1561 - 03_ZIMMERERARBEITEN.P83",
     {"Allgemeine Technische Vertragsbestimmungen (ATV) DIN 18299", "0 Hinweise",
      "0.1 Angaben zur Baustelle", "Handlungsleitlinie für Handwerker und Fremdfirmen",
      "auf dem Schulgelände der Aicher-Scholl-Schule Bad Saulgau", "Holz AII-III, entsorgen"}},
    {"FlechtingenP2000", true, "ddrews-testdata/Flechtingen GS AA.p83",
     {"Vorbemerkungen", "1.0 Angaben zur Baustelle", "Das Schulgelände der Grundschule Flechtingen",
      "Absperrzaun herst., vorh., entf."}},
    {"Musterdatei31X86", true, "gaeb-musterdateien/Musterdatei_3.1_2008-001.X86",
     {"Vertragliche Regelungen oder Ähnliches Hier folgen einige Textelemente",
      "ist, bevor der nächste Absatz beginnt. • Diese Texte sind als Aufzählungen dargestellt.",
      "1. Diese Texte sind als Nummerierungen dargestellt",
      "2. Diese Texte sind als Nummerierungen dargestellt",
      "3. Diese Texte sind als Nummerierungen dargestellt", "Hinweis Hauptgruppe 1",
      "Dies ist ein Hinweis für die Hauptgruppe 1.", "Hinweis zum Bereich 1.10 mit TE Bieter",
      "Hinweise zum Abschnitt 1.10.10",
      "Ausführung wie folgt: Unterbeschreibung 1 Unterkonstruktion verz.Stahlblech Unterkonstruktion",
      "Unterbeschreibung 2 Dämmschicht", "Unterbeschreibung 3 Beplankung,beids. GKF 12,5 mm",
      "Ausführungsbeschreibung 1003 Erneuerungsbeschichtung der Garteneinrichtungen "
      "Erneuerungsbesch außen allseitig Erneuerungsbeschichtung im Außenbereich.",
      "Schlußbeschichtung für Untergrund aus Holz", "1.10.16.0010 Gartentisch Holz",
      "Hinweise zum Abschnitt 1.20"},
     {"Vertragliche Regelungen oder Ähnliches Vertragliche Regelungen oder Ähnliches"}},
    {"Zimmerer1561Xml", true, "ddrews-testdata/1561 - 03_ZIMMERERARBEITEN.X83", TitlesZtv1561},
    {"Rohbau1561Xml", true, "ddrews-testdata/1561 - 02_ROHBAUARBEITEN.X83", TitlesZtv1561},
    {"Flachdach1561Xml", true, "ddrews-testdata/1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.X83",
     TitlesZtv1561},
    {"Geruestbau1561Xml", true, "ddrews-testdata/1561 - 08_GERÜSTBAUARBEITEN.X83", Titles1561},
    {"Fensterbau1561Xml", true, "ddrews-testdata/1561 - 09_FENSTERBAUARBEITEN.X83", Titles1561},
    {"SubDescriptionsFixture", false, "xml/sub-descriptions.x83",
     {"Trockenbau", "Ausführung wie folgt: Unterbeschreibung 1 Unterkonstruktion",
      "als Einfachständerwerk. Unterbeschreibung 2 Dämmschicht Mineralwolle, 40 mm.",
      "Menge: 1.234,500 m2 Unterbeschreibung 3 Gipskartonplatten beidseitig. Menge: 0,250",
      "Türöffnung"},
     {"Menge: 0,000"}},
    {"ExecutionDescriptionsFixture", false, "xml/perf-descriptions.x83",
     {"Ausführungsbeschreibung Für alle Beschichtungen Untergrund prüfen.", "Malerarbeiten",
      "Ausführungsbeschreibung 1003 Erneuerungsbeschichtung Erneuerung außen",
      "im Außenbereich. Schlussbeschichtung Schlussbeschichtung mit Lackfarbe.",
      "Gartenbank beschichten", "Ausführungsbeschreibung 1004"}},
    {"AddTextTitlesFixture", false, "xml/addtext-titles.x83",
     {"Vorbemerkungen", "Allgemeine Vertragsbestimmungen 0 Hinweise",
      "Handlungsleitlinie für Fremdfirmen auf dem Schulgelände",
      "Struktur des Verzeichnisses Das LV hat zwei Ebenen.", "Ohne Titel.", "Nur ein Titel",
      "Baustelle einrichten"},
     {"Struktur des Verzeichnisses Struktur des Verzeichnisses"}},
    {"ListsFixture", false, "xml/lists.x83",
     {"Die Taglohnscheine müssen angeben: • Name des Mitarbeiters • Lohngruppe laut Tarif",
      "Attika abdichten, bestehend aus: 1. Wärmedämmung der Auskragung 2. Randkeil • aus EPS "
      "• 10 * 10 cm 3. Kanthölzer 1. Neue Zählung"}},
    {"Systori25144280", true, "systori/25144280.x83", {"Hinweistext zum Bauablauf"}},
    {"SystoriDach", true, "systori/Dachabdichtungsarbeiten.x83",
     {"ATV - Allgemeine Technische Vorbemerkungen", "1. Allgemeines / Lage und Situation der Baustelle",
      "• Vor- und Zunahme des Mitarbeiters • Lohngruppe laut Tarif",
      "1. Gebäudeschnitte verkleinert auf DIN A4 2. Dachaufsicht verkleinert auf DIN A4",
      "der waagrechten Auskragung 2. Randkeil aus EPS 10 * 10 cm", "Kanthölzer 4. Attikabohle",
      "WDVS überstehen) 5. 1. und 2. Lage der Abdichtung"},
     {"AuskragungRandkeil", "KanthölzerAttikabohle", "überstehen)1. und 2. Lage",
      "MitarbeitersLohngruppe"}},
    {"SystoriGaeb", true, "systori/gaeb.x83", {"Allgemeine Baubeschreibung", "Herschelbad"}},
    {"SystoriGaeb2", true, "systori/gaeb2.x83",
     {"Allgemeine Technische Vertragsbedingungen für Bauleistungen (ATV)",
      "Allgemeine Regeln für Bauarbeiten jeder Art - DIN 18299"}},
    {"SystoriGaeb3", true, "systori/gaeb3.x83", {"VORBEMERKUNGEN, OBJEKT- und LEISTUNGSBESCHREIBUNGEN"}},
    {"SystoriZimmermann", true, "systori/lv_zimmermann.x83",
     {"Deckblatt LV Zimmermann", "DIN 18334 Zimmer- und Holzbauarbeiten"}},
};

// Names the file in CTest's listing instead of the bytes of the case.
void PrintTo(const TSampleTexts& C, std::ostream* Os) { *Os << C.File; }

class SampleTexts : public ::testing::TestWithParam<TSampleTexts> {};

TEST_P(SampleTexts, AppearInDocumentOrder) {
  const TSampleTexts& C = GetParam();
  const fs::path Source =
      C.Sample ? fs::path(QUENDAL_SAMPLES) / C.File : fs::path(QUENDAL_TEST_DATA) / C.File;
  if (C.Sample && !fs::exists(Source))
    GTEST_SKIP() << "Beispieldatei nicht vorhanden (" << Source.string() << ")";
  REQUIRE_TOOLS("pdftotext");
  auto Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  TTempDir T;
  const fs::path Pdf = T / "out.pdf";
  ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), Utf8ToUtf16(Source.filename().string()), false);
  std::string Text;
  for (const std::string& Page : PdfPagesText(Pdf)) Text += Page + " ";
  EXPECT_EQ(StrayQuestionMarks(*Doc, Text), C.Unprintable);
  std::size_t Pos = 0;
  for (const std::string& Want : C.Texts) {
    const std::size_t Found = Text.find(Want, Pos);
    if (Found == std::string::npos) {
      ADD_FAILURE() << "„" << Want << "“ fehlt nach Stelle " << Pos << " in " << C.File;
      continue;
    }
    Pos = Found + Want.size();
  }
  for (const std::string& Lost : C.Absent)
    EXPECT_EQ(Text.find(Lost), std::string::npos) << "„" << Lost << "“ in " << C.File;
}

INSTANTIATE_TEST_SUITE_P(Bills, SampleTexts, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace

namespace {

// In both bills of invisible characters and letters outside the code page, a reader finds a
// new line at each line or paragraph separator, and the document's title and subject hold the
// bill's own letters with its control characters (0x1D, delete, U+0085) as blanks.
TEST(InvisibleLetters, SeparatorsBreakTheLineAndTitlesKeepTheirLetters) {
  REQUIRE_TOOLS("pdftotext pdfinfo");
  for (const char* File : {"xml/invisible-letters.x83", "p2000/invisible-letters.p83"}) {
    SCOPED_TRACE(File);
    auto Doc = OpenGaebFile(Utf8ToUtf16((fs::path(QUENDAL_TEST_DATA) / File).string()));
    TTempDir T;
    const fs::path Pdf = T / "out.pdf";
    ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), u"invisible-letters", false);
    std::vector<std::string> Lines = SplitLines(PdfToText(Pdf));
    for (std::string& L : Lines) L.erase(L.find_last_not_of(' ') + 1);
    for (const char* Want : {"Zeile eins", "Zeile zwei", "Absatz zwei"})
      EXPECT_NE(std::find(Lines.begin(), Lines.end(), Want), Lines.end()) << Want;
    std::string Info;
    ASSERT_EQ(RunCommand("pdfinfo -enc UTF-8 " + Quote(Pdf), Info, false), 0);
    for (const char* Want : {"Title:           LV LV 7 Sanierung Süd\n",
                             "Subject:         Wohnanlage Nord Angebotsaufforderung (DA 83)\n"})
      EXPECT_NE(Info.find(Want), std::string::npos) << Want << Info;
  }
}

} // namespace
