// The summary lines of a loaded bill and the counting of its positions and areas.

#include <gtest/gtest.h>

#include "app/BillSummary.h"
#include "gaeb/GaebCodepage.h"

using namespace quendal;

namespace {

// The new item lives in its own heap allocation, so the reference returned here stays valid when
// later calls grow List.
TGaebItem& Add(std::vector<std::unique_ptr<TGaebItem>>& List, TGaebItemKind Kind) {
  List.push_back(std::make_unique<TGaebItem>(Kind));
  return *List.back();
}

// BillSummary takes the counts as given rather than counting Doc.Items: FourLines passes 12 and 3
// with no items and reads "12 Positionen in 3 Bereichen".
std::string Summary(const TGaebDoc& Doc, int Positions = 0, int Areas = 0) {
  return Utf16ToUtf8(BillSummary(Doc, Positions, Areas));
}

// The line of a summary, counted from 0.
std::string Line(const std::string& S, int N) {
  std::size_t Start = 0;
  for (int I = 0; I < N; ++I) Start = S.find('\n', Start) + 1;
  // For N = 2 on "a\nb\nc", Start goes 0, 2, 4, and because the last line has no trailing newline,
  // find gives npos and substr returns "c".
  return S.substr(Start, S.find('\n', Start) - Start);
}

} // namespace

TEST(CountItems, CountsAreasAndPositionsAtEveryDepthButNoNotes) {
  std::vector<std::unique_ptr<TGaebItem>> Items;
  TGaebItem& A = Add(Items, gkBereich);
  Add(A.Children, gkPosition);
  Add(A.Children, gkHinweis);
  TGaebItem& B = Add(A.Children, gkBereich);
  TGaebItem& C = Add(B.Children, gkBereich);
  Add(C.Children, gkPosition);
  Add(C.Children, gkPosition);
  Add(Items, gkHinweis);
  Add(Items, gkPosition);
  int Positions = 5, Areas = 7;  // added to, not reset
  CountItems(Items, Positions, Areas);
  // Four positions are counted: one under A, two under C at depth three, and one at the top. The
  // three areas are A, B and C, and both notes are skipped.
  EXPECT_EQ(Positions, 5 + 4);
  EXPECT_EQ(Areas, 7 + 3);
}

TEST(BillSummary, FourLines) {
  TGaebDoc Doc;
  Doc.PrjBez = u"Neubau Halle";
  Doc.PrjName = u"P-1";
  Doc.LVName = u"LV 1";
  Doc.LVBez = u"Rohbau";
  Doc.SourceFormat = u"GAEB DA XML 3.2";
  Doc.DP = u"83";
  EXPECT_EQ(Summary(Doc, 12, 3),
            "Projekt: Neubau Halle (P-1)\n"
            "LV: LV 1 – Rohbau\n"
            "Format: GAEB DA XML 3.2, DA 83 – Angebotsaufforderung\n"
            "12 Positionen in 3 Bereichen");
}

TEST(BillSummary, ProjectAndLvLines) {
  struct {
    const char16_t *Bez, *Name, *LVName, *LVBez;
    const char *Project, *LV;
  } Cases[] = {
      {u"", u"", u"", u"", "Projekt: ", "LV: –"},
      {u"Halle", u"", u"LV 1", u"", "Projekt: Halle", "LV: LV 1 –"},
      {u"", u"P-1", u"", u"Rohbau", "Projekt: P-1", "LV: – Rohbau"},
      {u"Halle", u"P-1", u" LV 1", u"Rohbau\t", "Projekt: Halle (P-1)", "LV: LV 1 – Rohbau"},
  };
  // The cases show each field trimmed of surrounding whitespace. The project name appears in
  // parentheses only beside a Bez, and the dash stays even when both LV fields are empty.
  for (const auto& C : Cases) {
    TGaebDoc Doc;
    Doc.PrjBez = C.Bez;
    Doc.PrjName = C.Name;
    Doc.LVName = C.LVName;
    Doc.LVBez = C.LVBez;
    const std::string S = Summary(Doc);
    EXPECT_EQ(Line(S, 0), C.Project);
    EXPECT_EQ(Line(S, 1), C.LV);
  }
}

TEST(BillSummary, FormatLineWithAnEmptyPhase) {
  TGaebDoc Doc;
  Doc.SourceFormat = u"GAEB 2000";
  // An empty DP leaves "DA" followed by two spaces, and the phase text is "Leistungsverzeichnis".
  EXPECT_EQ(Line(Summary(Doc), 2), "Format: GAEB 2000, DA  – Leistungsverzeichnis");
}

TEST(BillSummary, NetTotalOnlyWithPrices) {
  struct {
    double EP;
    bool HasEP;
    const char16_t* Currency;
    const char* Counts;
  } Cases[] = {
      {1234567.891, true, u"EUR",
       "1 Positionen in 0 Bereichen  ·  Gesamtsumme netto: 1.234.567,89 EUR (enthält Preise – ohne Eingabefelder)"},
      {-0.5, true, u"",
       "1 Positionen in 0 Bereichen  ·  Gesamtsumme netto: -0,50  (enthält Preise – ohne Eingabefelder)"},
      {0, false, u"EUR", "1 Positionen in 0 Bereichen"},
  };
  for (const auto& C : Cases) {
    TGaebDoc Doc;
    Doc.Waehrung = C.Currency;
    TGaebItem& P = Add(Doc.Items, gkPosition);
    P.Menge = 1;
    P.HasMenge = true;
    P.EP = C.EP;
    P.HasEP = C.HasEP;
    // The net total appears only when HasEP is set. 1234567.891 becomes 1.234.567,89 with German
    // separators, and an empty currency leaves two spaces before the parenthesis.
    EXPECT_EQ(Line(Summary(Doc, 1, 0), 3), C.Counts);
  }
}
