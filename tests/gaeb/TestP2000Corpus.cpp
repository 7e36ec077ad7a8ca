// Loads every public GAEB 2000 sample file and checks counts and field values
// read off the files by hand. Skips when the samples folder is absent.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"
#include "gaeb/GaebRtf.h"

using namespace quendal;
namespace fs = std::filesystem;

namespace {

// Tests that read samples skip themselves when this path is not a directory, so a build without
// the samples still passes.
const fs::path Samples = QUENDAL_SAMPLES;

struct TCounts {
  // Any kind other than area or position counts as a note.
  int Areas = 0, Positions = 0, Notes = 0;
};

void Walk(const std::vector<std::unique_ptr<TGaebItem>>& Items, TCounts& C,
          std::vector<const TGaebItem*>& All) {
  // Walks with an explicit stack instead of recursion, so deep item trees cannot overflow the call
  // stack. Popping the last pushed list means children lists are visited in reverse, while items
  // within one list stay in order. Counts add onto C and All is appended to, so callers pass fresh
  // ones.
  std::vector<const std::vector<std::unique_ptr<TGaebItem>>*> Stack{&Items};
  while (!Stack.empty()) {
    const auto* List = Stack.back();
    Stack.pop_back();
    for (const auto& I : *List) {
      All.push_back(I.get());
      // Every item is recorded in All and counted before its children are queued, whatever its
      // kind.
      if (I->Kind == gkBereich) ++C.Areas;
      else if (I->Kind == gkPosition) ++C.Positions;
      else ++C.Notes;
      Stack.push_back(&I->Children);
    }
  }
}

// Linear search over positions only, matched on the display form OZ rather than OZRaw. It returns
// the first hit in All's order, or null when none matches.
const TGaebItem* FindOZ(const std::vector<const TGaebItem*>& All, std::u16string_view OZ) {
  for (const TGaebItem* I : All)
    if (I->Kind == gkPosition && I->OZ == OZ) return I;
  return nullptr;
}

int Pictures(const TRichParas& Paras) {
  int N = 0;
  // IsImage's bool adds 0 or 1, so N is the number of picture paragraphs.
  for (const auto& P : Paras) N += P.IsImage();
  return N;
}

// Whether the field-text converter in this build turns an RTF picture into a
// picture paragraph; the picture checks below only apply when it does.
struct TSample {
  const char* File;
  TCounts Counts;
  const char16_t* PrjName;
  const char16_t* LVName;
  // Display form with level dots, for example "02.02.001", as FindOZ compares it.
  const char16_t* OZ;         // one position ...
  const char16_t* Kurztext;   // ... its short text, or null where the file writes it in RTF
  // Compared with EXPECT_DOUBLE_EQ, so decimal values such as 29.481 match within a few units in
  // the last place.
  double Menge;
  const char16_t* ME;
};

// Counts are in the order areas, positions, notes. Each File must equal the path relative to
// Samples exactly as fs::relative spells it, or the set comparison below fails.
const TSample SampleTable[] = {
    {"dangl-examples/GAEB2000_DE.P86", {4, 6, 1}, u"Neubau Sportheim", u"", u"02.02.001", nullptr, 950, u"m³"},
    {"dangl-examples/gaeb2000.p83", {3, 6, 1}, u"Example Project", u"Example Project", u"01.02.002",
     nullptr, 600, u"m³"},
    {"ddrews-testdata/1561 - 02_ROHBAUARBEITEN.P83", {11, 69, 1}, u"1561", u"1561 - 0", u"1.020",
     u"Kran vorhalten", 6, u"Wo"},
    {"ddrews-testdata/1561 - 03_ZIMMERERARBEITEN.P83", {3, 20, 1}, u"1561", u"1561 - 0", u"1.050",
     u"Holz AII-III, entsorgen, AVV-Nr. 170201", 0.2, u"t"},
    {"ddrews-testdata/1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.P83", {9, 49, 1}, u"1561", u"1561 - 0",
     u"1.020", u"Rückbau Attikabauteile", 38.5, u"m"},
    {"ddrews-testdata/1561 - 08_GERÜSTBAUARBEITEN.P83", {2, 22, 1}, u"1561", u"1561 - 0", u"1.030",
     u"Weitspannträger bis 5,00 m", 10, u"m"},
    {"ddrews-testdata/1561 - 09_FENSTERBAUARBEITEN.P83", {3, 18, 2}, u"1561", u"1561 - 0", u"1.070",
     u"Verglasung gemäß TRAV, Zulage", 5.5, u"m²"},
    {"ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB 2000.p83", {13, 106, 32}, u"3726-1",
     u"442 Neub", u"1.1.01", nullptr, 93, u"St"},
    {"ddrews-testdata/Flechtingen GS AA.p83", {41, 585, 24}, u"TAA-25-9", u"001", u"01.01.0003",
     u"Absperrzaun herst., vorh., entf.", 100, u"m"},
    {"ddrews-testdata/LV_Los01.P83", {3, 13, 1}, u"11530", u"01", u"02.0020", u"Abstecken der Messprofile",
     29.481, u"km"},
    {"ddrews-testdata/LV_Los02.P83", {24, 121, 9}, u"11530", u"02", u"01.01.0020",
     u"Ortsbegehung / Bauberatung", 4, u"St"},
    {"gaeb-musterdateien/aus-dem-handbuch_gaeb2000.p83", {5, 26, 1}, u"GAEBAG13", u"Aufbau", u"01.01.0006",
     u"", 40.65, u"m3"},
    {"systori/gaeb2000_file.p83", {16, 161, 23}, u"834", u"003", u"03.01.01.0020",
     u"Zulage vorbeugender chemischer Holzschutz DIN 68800 Teil 3", 3.4, u"m³"},
};

} // namespace

TEST(P2000Corpus, EverySampleLoadsWithItsCountsAndFields) {
  if (!fs::is_directory(Samples)) GTEST_SKIP() << "no sample folder at " << Samples;

  // Every GAEB 2000 file of the folder is in the table.
  std::set<std::string> Listed, Found;
  for (const auto& S : SampleTable) Listed.insert(S.File);
  for (const auto& E : fs::recursive_directory_iterator(Samples)) {
    std::string Ext = E.path().extension().string();
    // Ext[0] is the dot. Four characters with 'p' or 'P' and then '8' match ".P83" or ".p86". The
    // last character is not checked.
    if (Ext.size() == 4 && (Ext[1] == 'p' || Ext[1] == 'P') && Ext[2] == '8')
      Found.insert(fs::relative(E.path(), Samples).string());
  }
  // A file in the folder without a table row, or a row without a file, fails here. The per-sample
  // checks below still run.
  EXPECT_EQ(Found, Listed);

  for (const auto& S : SampleTable) {
    SCOPED_TRACE(S.File);
    std::unique_ptr<TGaebDoc> Doc;
    // ASSERT_NO_THROW ends the test on a throw, so Doc is never dereferenced while still null.
    ASSERT_NO_THROW(Doc = LoadP2000File(Utf8ToUtf16((Samples / S.File).string())));
    EXPECT_EQ(Doc->FileFormat, gfP2000);
    TCounts C;
    std::vector<const TGaebItem*> All;
    Walk(Doc->Items, C, All);
    EXPECT_EQ(C.Areas, S.Counts.Areas);
    EXPECT_EQ(C.Positions, S.Counts.Positions);
    EXPECT_EQ(C.Notes, S.Counts.Notes);
    EXPECT_EQ(Doc->PrjName, S.PrjName);
    EXPECT_EQ(Doc->LVName, S.LVName);
    const TGaebItem* P = FindOZ(All, S.OZ);
    ASSERT_NE(P, nullptr) << Utf16ToUtf8(S.OZ);
    // A null Kurztext skips the check for files that write it in RTF. An empty string still
    // requires an empty short text, as in the handbook sample.
    if (S.Kurztext) {
      EXPECT_EQ(P->Kurztext, S.Kurztext);
    }
    // Each chosen position must carry a quantity, or the Menge comparison would only see the
    // default.
    EXPECT_TRUE(P->HasMenge);
    EXPECT_DOUBLE_EQ(P->Menge, S.Menge);
    EXPECT_EQ(P->ME, S.ME);
  }
}

TEST(P2000Corpus, FieldsOfOneSampleInDetail) {
  const fs::path File = Samples / "systori/gaeb2000_file.p83";
  // Unlike the other tests, this checks only this one file, not the folder.
  if (!fs::exists(File)) GTEST_SKIP() << "sample missing: " << File;
  auto Doc = LoadP2000File(Utf8ToUtf16(File.string()));
  EXPECT_EQ(Doc->DP, u"83");
  EXPECT_EQ(Doc->PrjBez, u"Turley MFH");
  EXPECT_EQ(Doc->LVBez, u"Dacharbeiten");
  EXPECT_EQ(Doc->Waehrung, u"EUR");
  EXPECT_EQ(Doc->ProgSystem, u"BUILDUP");
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 2, 2, 4}));
  TCounts C;
  std::vector<const TGaebItem*> All;
  Walk(Doc->Items, C, All);
  const TGaebItem* P = FindOZ(All, u"03.01.01.0020");
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->OZRaw, u"0301010020");
  EXPECT_EQ(P->Bedarf, u"Bedarfsposition mit GB");
  EXPECT_FALSE(P->Excluded);
  // Assumes the position has a parent area. A top-level position would dereference null here.
  EXPECT_EQ(P->Parent->OZ, u"03.01.01");
  EXPECT_EQ(P->Parent->Kurztext, u"Zimmerarbeiten");
}

TEST(P2000Corpus, EmbeddedPicturesArriveAsPictureParagraphs) {
  if (!fs::is_directory(Samples)) GTEST_SKIP() << "no sample folder at " << Samples;
  struct Case {
    const char* File;
    std::vector<const char16_t*> OZs; // positions holding a picture; empty: the first note
  } Cases[] = {
      {"ddrews-testdata/3726 260218 LV Photovoltaikanlage GAEB 2000.p83", {u"1.1.03", u"2.1.03"}},
      {"systori/gaeb2000_file.p83", {}},
  };
  for (const auto& Cs : Cases) {
    SCOPED_TRACE(Cs.File);
    auto Doc = LoadP2000File(Utf8ToUtf16((Samples / Cs.File).string()));
    TCounts C;
    std::vector<const TGaebItem*> All;
    Walk(Doc->Items, C, All);
    // An empty OZ list means the first child of the first top-level item must be a note holding a
    // picture.
    if (Cs.OZs.empty()) {
      ASSERT_FALSE(Doc->Items.empty());
      // The ternary turns a childless first item into a failed assert instead of an out-of-range
      // index.
      const TGaebItem* Note = Doc->Items[0]->Children.empty() ? nullptr : Doc->Items[0]->Children[0].get();
      ASSERT_NE(Note, nullptr);
      ASSERT_EQ(Note->Kind, gkHinweis);
      EXPECT_GE(Pictures(Note->Langtext), 1);
    }
    for (const char16_t* OZ : Cs.OZs) {
      const TGaebItem* P = FindOZ(All, OZ);
      ASSERT_NE(P, nullptr) << Utf16ToUtf8(OZ);
      EXPECT_GE(Pictures(P->Langtext), 1) << Utf16ToUtf8(OZ);
    }
  }
}
