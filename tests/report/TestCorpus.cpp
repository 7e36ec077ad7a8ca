// Every public sample that loads becomes a PDF that real readers accept and read back right:
// qpdf finds nothing to warn about, and the text pdftotext finds holds the page frame (titles,
// "Seite i von n" on every page), the project block, the preliminary remarks, every area and
// position in document order, amounts equal to the bill's own totals, and no "?" that the
// bill does not hold. One conversion per
// sample, each its own test, so the corpus runs in parallel.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ReportTestUtil.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

using TA = TReportTestAccess;

const fs::path Samples = QUENDAL_SAMPLES;

// Every public sample, then the bills written for these tests; an empty name stands for the
// missing sample folder.
std::vector<std::string> SampleFiles() {
  std::vector<std::string> R;
  std::error_code Ec;
  if (fs::is_directory(Samples, Ec)) {
    for (const auto& E : fs::recursive_directory_iterator(Samples, Ec))
      if (E.is_regular_file() && E.path().extension() != ".md") R.push_back(E.path().string());
  } else {
    R.push_back({});
  }
  for (const auto& E : fs::directory_iterator(fs::path(QUENDAL_TEST_DATA) / "report"))
    R.push_back(E.path().string());
  std::sort(R.begin(), R.end());
  return R;
}

// Blanks, line ends and no-break spaces collapse to one blank, as a text reader lays lines out.
std::string Collapse(std::string_view S) {
  std::string R;
  for (std::size_t I = 0; I < S.size(); ++I) {
    const bool Nbsp = S.compare(I, 2, "\xC2\xA0") == 0;
    if (S[I] == ' ' || S[I] == '\n' || S[I] == '\t' || S[I] == '\f' || S[I] == '\r' || Nbsp) {
      if (Nbsp) ++I;
      if (!R.empty() && R.back() != ' ') R += ' ';
      continue;
    }
    R += S[I];
  }
  while (!R.empty() && R.back() == ' ') R.pop_back();
  return R;
}

std::string NoBlanks(std::string_view S) {
  std::string R = Collapse(S);
  R.erase(std::remove(R.begin(), R.end(), ' '), R.end());
  return R;
}

// A model text as the reader finds it: Windows-1252 only, control characters as blanks.
std::string Shown(std::u16string_view S) { return Collapse(Printed(Blanked(S))); }

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> R;
  std::size_t Pos = 0;
  while (Pos <= Text.size()) {
    std::size_t End = Text.find('\n', Pos);
    if (End == std::string::npos) End = Text.size();
    R.push_back(Collapse(Text.substr(Pos, End - Pos)));
    Pos = End + 1;
  }
  return R;
}

bool EndsWith(const std::string& S, const std::string& Tail) {
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// The first words of a text, at most N.
std::string FirstWords(const std::string& S, int N) {
  std::size_t End = 0;
  for (int I = 0; I < N && End != std::string::npos; ++I) End = S.find(' ', End + (I > 0));
  return S.substr(0, End);
}

void Walk(const TItemList& Items, int Level, const std::function<void(const TGaebItem&, int)>& Pre,
          const std::function<void(const TGaebItem&)>& Post) {
  for (const auto& I : Items) {
    Pre(*I, Level);
    Walk(I->Children, Level + 1, Pre, Post);
    Post(*I);
  }
}

// One line to find, in document order: a line that begins with Lead (an ordinal number) and
// then Start (compared without blanks, since a long ordinal number may run into the text). A
// sum line (AmountOnLine) holds nothing but these and Amount; a position's Amount ends one of
// the lines before the next anchor.
struct TAnchor {
  std::string Lead, Start, Amount;
  bool AmountOnLine = false;
};

class ReportCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ReportCorpus, ConvertsAndReadsBack) {
  if (GetParam().empty()) GTEST_SKIP() << "Beispieldateien nicht vorhanden (" << Samples << ")";
  REQUIRE_TOOLS("qpdf pdftotext");
  const fs::path Source = GetParam();
  std::unique_ptr<TGaebDoc> Doc;
  try {
    Doc = OpenGaebFile(Utf8ToUtf16(Source.string()));
  } catch (const Exception& E) {
    // Not a bill the readers take (GAEB 90): refused with a message, and nothing to print.
    EXPECT_FALSE(E.Message().empty());
    RecordProperty("refused", E.what());
    return;
  }
  TTempDir T;
  const auto Pdf = T / "out.pdf";
  const std::u16string SourceName = Utf8ToUtf16(Source.filename().string());
  ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), SourceName, false);

  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(Pdf), Out), 0) << Out;
  EXPECT_EQ(Out.find("WARNING"), std::string::npos) << Out;
  ASSERT_EQ(RunCommand("qpdf --show-npages " + Quote(Pdf), Out), 0) << Out;
  const int N = std::stoi(Out);
  std::string Text;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 -layout " + Quote(Pdf) + " -", Text, false), 0);
  // Every sign prints as itself, a stand-in or a blank, never as a "?" the bill does not hold.
  EXPECT_EQ(StrayQuestionMarks(*Doc, Text), std::vector<std::string>{});

  // The frame of every page.
  std::vector<std::string> Pages;
  for (std::size_t Pos = 0, End; (End = Text.find('\f', Pos)) != std::string::npos; Pos = End + 1)
    Pages.push_back(Collapse(Text.substr(Pos, End - Pos)));
  ASSERT_EQ(static_cast<int>(Pages.size()), N);
  const std::u16string& Left = Doc->PrjBez.empty() ? Doc->PrjName : Doc->PrjBez;
  const std::u16string Right =
      Doc->LVName.empty() ? Doc->LVBez : u"LV " + Doc->LVName + u" \u2013 " + Doc->LVBez;
  const std::string LeftTitle = Shown(TPdfDocument::FitText(Left, pfBold, 9, 240));
  const std::string RightTitle = Shown(TPdfDocument::FitText(Right, pfBold, 9, 250));
  for (int I = 0; I < N; ++I) {
    const std::string& P = Pages[static_cast<std::size_t>(I)];
    const std::string PageNo = "Seite " + std::to_string(I + 1) + " von " + std::to_string(N);
    EXPECT_NE(P.find(PageNo), std::string::npos) << PageNo;
    EXPECT_NE(P.find(LeftTitle), std::string::npos) << LeftTitle << " on page " << I + 1;
    EXPECT_NE(P.find(RightTitle), std::string::npos) << RightTitle << " on page " << I + 1;
  }
  // Nothing runs past the right margin or into the foot of a page.
  EXPECT_EQ(WordsOutsideFrame(Pdf), std::vector<std::string>{});
  // No two words of a page overlap: not as the reader finds the words, nor as they are drawn.
  std::string Boxes;
  ASSERT_EQ(RunCommand("pdftotext -bbox-layout " + Quote(Pdf) + " -", Boxes, false), 0);
  const auto Read = ReaderWords(Boxes);
  ASSERT_EQ(static_cast<int>(Read.size()), N);
  TReport Drawn(*Doc, SourceName, false);
  Drawn.Layout();
  ASSERT_EQ(Drawn.Document().PageCount(), N);
  for (int I = 0; I < N; ++I) {
    EXPECT_EQ(OverlappingBoxes(Read[static_cast<std::size_t>(I)]), std::vector<std::string>{})
        << "page " << I + 1;
    EXPECT_EQ(OverlappingBoxes(DrawnWords(Drawn.Document(), I)), std::vector<std::string>{})
        << "page " << I + 1;
  }

  // Every row of the project block that has a value, caption and value together.
  std::u16string Project = Doc->PrjBez.empty() ? Doc->PrjName : Doc->PrjBez;
  if (!Doc->PrjBez.empty() && !Doc->PrjName.empty()) Project += u" (" + Doc->PrjName + u")";
  std::u16string Client;
  for (std::size_t I = 0; I < Doc->AGAdresse.size(); ++I)
    Client += (I > 0 ? u"\n" : u"") + Doc->AGAdresse[I];
  std::u16string Format = Doc->SourceFormat;
  if (!Doc->DP.empty()) Format += u", DA " + Doc->DP + u" \u2013 " + PhaseName(Doc->DP);
  const std::pair<std::u16string, std::u16string> Rows[] = {
      {u"Projekt", Project},
      {u"Leistungsverzeichnis",
       Doc->LVName.empty() ? Doc->LVBez : Doc->LVName + u" \u2013 " + Doc->LVBez},
      {u"Auftraggeber", Client},
      {u"Vergabenummer", Doc->VergNr},
      {u"Datum", Doc->LVDatum},
      {u"W\u00E4hrung", Doc->Waehrung},
      {u"Datenformat", Format},
      {u"Erstellt mit", Doc->ProgSystem},
      {u"Quelldatei", SourceName}};
  for (const auto& [Caption, Value] : Rows) {
    if (Trim(Value).empty()) continue;
    const std::string Row = Shown(Caption + u" " + Value);
    EXPECT_NE(Pages[0].find(Row), std::string::npos) << Row;
  }

  // The preliminary remarks, word by word in order, with their umlauts, signs and dashes.
  const std::string All = NoBlanks(Text);
  std::size_t At = 0;
  if (!Doc->Vorbemerkungen.empty()) {
    At = All.find("Vorbemerkungen");
    ASSERT_NE(At, std::string::npos);
    for (const TRichPara& P : Doc->Vorbemerkungen) {
      const std::string Words = Shown(P.PlainText());
      for (std::size_t W = 0, E; W < Words.size(); W = E + 1) {
        E = std::min(Words.find(' ', W), Words.size());
        const std::string Word = Words.substr(W, E - W);
        const std::size_t Found = All.find(Word, At);
        ASSERT_NE(Found, std::string::npos) << "remark word " << Word;
        At = Found + Word.size();
      }
    }
  }

  // The bill in document order: heading and sum of every area, ordinal number and short text
  // of every position with its total, then the summary rows and the net total.
  const bool Priced = Doc->HasPrices();
  TReport Fmt(*Doc, SourceName, false);
  auto Money = [&](double V) { return Utf16ToUtf8(TA::FmtMoney(Fmt, V)); };
  std::vector<TAnchor> Anchors;
  auto Cents = [](std::int64_t C) { return Utf16ToUtf8(FormatCents(C, GermanFormat)); };
  // The lines a discount puts under a sum: its lump sum, the change by its percentage and by
  // its fixed amount.
  auto DiscountAnchors = [&](const TDiscount& D, const TDiscountSteps& S) {
    auto Pcnt = [](double P) {
      return (P < 0 ? u"Aufschlag " : u"Nachlass ") +
             FormatFloat(u"#,##0.00####", std::fabs(P), GermanFormat) + u" %";
    };
    if (D.LumpSum != 0) Anchors.push_back({{}, "Pauschalsumme", Cents(S.LumpSum), true});
    if (D.Pcnt != 0) Anchors.push_back({{}, NoBlanks(Utf16ToUtf8(Pcnt(D.Pcnt))), Cents(S.ByPcnt), true});
    if (D.Amt != 0) Anchors.push_back({{}, D.Amt < 0 ? "Aufschlag" : "Nachlass", Cents(S.ByAmt), true});
  };
  auto Lead = [](const TGaebItem& I) {
    return TAnchor{Shown(I.OZ), NoBlanks(FirstWords(Shown(I.Kurztext), 3)), {}, false};
  };
  Walk(
      Doc->Items, 0,
      [&](const TGaebItem& I, int) {
        if (I.Kind == gkHinweis || (I.OZ.empty() && I.Kurztext.empty())) return;
        TAnchor A = Lead(I);
        double GP = 0;
        if (I.Kind == gkPosition && I.Excluded) A.Amount = "nur EP";
        else if (I.Kind == gkPosition && I.PosTotal(GP)) A.Amount = Money(GP);
        Anchors.push_back(A);
      },
      [&](const TGaebItem& I) {
        if (I.Kind != gkBereich) return;
        const std::u16string Label =
            TPdfDocument::FitText(u"Summe " + I.OZ + u" " + I.Kurztext, pfBold, 9, 355);
        const TDiscountSteps S = I.DiscountSteps();
        Anchors.push_back({{}, NoBlanks(Shown(Label)), Priced ? Cents(S.Sum) : "", true});
        if (!Priced || !I.Discount.Any()) return;
        DiscountAnchors(I.Discount, S);
        const std::u16string Final = u"Summe " + I.OZ + (S.Final > S.Sum ? u" nach Aufschlag" : u" nach Nachlass");
        Anchors.push_back({{}, NoBlanks(Shown(Final)), Cents(S.Final), true});
      });
  Anchors.push_back({{}, "Zusammenstellung", {}, true});
  Walk(
      Doc->Items, 0,
      [&](const TGaebItem& I, int Level) {
        if (I.Kind != gkBereich) return;
        const float Indent = 12.0f * static_cast<float>(Level);
        const std::u16string Label =
            TPdfDocument::FitText(I.Kurztext, Level == 0 ? pfBold : pfRegular, 9, 355 - Indent);
        if (I.OZ.empty() && Label.empty()) return;
        Anchors.push_back(
            {Shown(I.OZ), NoBlanks(Shown(Label)), Priced ? Money(I.Total()) : "", true});
      },
      [](const TGaebItem&) {});
  if (Priced && Doc->Discount.Any()) {
    const TDiscountSteps S = Doc->DiscountSteps();
    Anchors.push_back({{}, "Zwischensumme", Cents(S.Sum), true});
    DiscountAnchors(Doc->Discount, S);
  }
  Anchors.push_back({{}, NoBlanks("Gesamtsumme netto"), Priced ? Cents(Doc->TotalCents()) : "", true});

  const std::vector<std::string> Lines = SplitLines(Text);
  // Where each anchor was found: its first line and the line after the last one it took.
  std::vector<std::pair<std::size_t, std::size_t>> Found;
  std::size_t L = 0;
  for (const TAnchor& A : Anchors) {
    // An ordinal number wider than its column overlaps the text, and the reader may then put
    // the text on a line of its own: the start may go on over the next two lines.
    auto Match = [&](std::size_t K) -> std::size_t {
      if (Lines[K].rfind(A.Lead, 0) != 0) return 0;
      std::string Rest = NoBlanks(Lines[K].substr(A.Lead.size()));
      std::size_t J = K + 1;
      for (; !A.Lead.empty() && J < std::min(K + 3, Lines.size()) && Rest.size() < A.Start.size();
           ++J)
        Rest += NoBlanks(Lines[J]);
      return Rest.rfind(A.Start, 0) == 0 ? J : 0;
    };
    std::size_t End = 0;
    while (L < Lines.size() && (End = Match(L)) == 0) ++L;
    ASSERT_LT(L, Lines.size()) << "not found in order: " << A.Lead << " " << A.Start;
    Found.emplace_back(L, End);
    L = End;
  }
  for (std::size_t I = 0; I < Anchors.size(); ++I) {
    const TAnchor& A = Anchors[I];
    const auto [First, Last] = Found[I];
    if (A.AmountOnLine) {
      // A sum or summary line holds its label and its amount, nothing else.
      std::string Whole;
      for (std::size_t K = First; K < Last; ++K) Whole += NoBlanks(Lines[K]);
      EXPECT_EQ(Whole, NoBlanks(A.Lead) + A.Start + NoBlanks(A.Amount));
      continue;
    }
    if (A.Amount.empty()) continue;
    bool Ok = false;
    for (std::size_t K = First; K < Found[I + 1].first && !Ok; ++K)
      Ok = Lines[K] == A.Amount || EndsWith(Lines[K], " " + A.Amount);
    EXPECT_TRUE(Ok) << A.Lead << " " << A.Start << ": " << A.Amount << " not found";
  }
}

std::string TestName(const testing::TestParamInfo<std::string>& Info) {
  std::string N = std::to_string(Info.index) + "_";
  for (char C : fs::path(Info.param).filename().string())
    N += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return N;
}

INSTANTIATE_TEST_SUITE_P(Samples, ReportCorpus, testing::ValuesIn(SampleFiles()), TestName);

} // namespace
