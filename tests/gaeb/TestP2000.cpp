#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"

using namespace quendal;
using namespace std::string_literals;

namespace {

const std::string DataDir = QUENDAL_TEST_DATA "/p2000/";

std::string A(std::u16string_view S) { return Utf16ToUtf8(S); }

// The tree as one line: "name"{key=value|...}(child,child); CR and LF shown as \r and \n.
std::string Dump(const TP2Node& N) {
  std::string R = "\"" + A(N.Name) + "\"";
  if (!N.Keys.empty()) {
    R += "{";
    for (std::size_t I = 0; I < N.Keys.size(); ++I) {
      if (I) R += "|";
      R += A(N.Keys[I].first) + "=";
      for (char C : A(N.Keys[I].second)) R += C == '\r' ? "\\r" : C == '\n' ? "\\n" : std::string(1, C);
    }
    R += "}";
  }
  if (!N.Children.empty()) {
    R += "(";
    for (std::size_t I = 0; I < N.Children.size(); ++I) R += (I ? "," : "") + Dump(*N.Children[I]);
    R += ")";
  }
  return R;
}

std::string DumpText(std::u16string_view S) { return Dump(*ParseSections(S)); }

// Builds a document from text as the loader does, the tree owned by the document.
std::unique_ptr<TGaebDoc> BuildText(std::u16string_view S) {
  auto Root = ParseSections(S);
  TP2Builder B;
  auto Doc = B.Build(*Root);
  Doc->SourceTree.reset(Root.release());
  return Doc;
}

TBytes Bytes(const std::string& S) { return TBytes(S.begin(), S.end()); }

// The process id keeps two test runs on one machine (a normal and a sanitizer build) apart.
std::string TempPath(const std::string& Name) {
  return testing::TempDir() + "p2000_" + std::to_string(::getpid()) + "_" + Name;
}

std::string WriteTemp(const std::string& Name, const std::string& Content) {
  std::string Path = TempPath(Name);
  std::ofstream(Path, std::ios::binary) << Content;
  return Path;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream F(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(F), {});
}

std::unique_ptr<TGaebDoc> Load(const std::string& Path) { return LoadP2000File(Utf8ToUtf16(Path)); }

std::string ParaLines(const TRichParas& Paras) {
  std::string R;
  for (const auto& P : Paras) {
    for (const auto& Run : P.Runs) R += (Run.Style.Has(rsBold) ? "*" : "") + A(Run.Text);
    R += "\n";
  }
  return R;
}

} // namespace

// ---------------------------------------------------------------- lines and sections

TEST(P2000Sections, LinesKeysValuesAndSections) {
  struct Case {
    std::u16string Text;
    std::string Tree;
  } Cases[] = {
      {u"", R"("")"},
      {u"[A]1[end]\r\n#begin[S]\r\n[B]2[end]\r\n#end[S]\r\n", R"(""{A=1}("S"{B=2}))"},
      // A lone CR and a lone LF end lines too; LF CR is two line ends.
      {u"[A]x\r[B]y\n[C]z[end]", R"(""{A=x\r\n[B]y\r\n[C]z})"},
      {u"[A]a\n\rb[end]", R"(""{A=a\r\n\r\nb})"},
      // A line end at the very end adds no empty line; a NUL is an ordinary character.
      {u"[A]a\n", R"(""{A=a})"},
      {u"[A]a\n\n", R"(""{A=a\r\n})"},
      {u"[A]a\0b[end]"s, "\"\"{A=a"s + '\0' + "b}"},
      // Leading blanks, tabs and control characters go; blanks behind the bracket
      // and trailing white space before [end] stay; text behind [end] is dropped.
      {u" \t\x01[A]  v \t[end] weg", "\"\"{A=  v \t}"},
      // Opening and closing lines in any case; the closing name is not compared; a
      // surplus closing line at the root does nothing.
      {u"#BEGIN[S]\n#Begin[T]\n#END[x]\n[K]v[end]\n#eNd[]\n#end[\n[R]r[end]",
       R"(""{R=r}("S"{K=v}("T")))"},
      // An opening line without the bracket, free text and other "#" lines are ignored.
      {u"#begin S\nText\n# Kommentar\n[ohne Klammer\n[K]v[end]", R"(""{K=v})"},
      // Blanks in the brackets stay in the name; no "]" gives an empty name.
      {u"#begin[ S ]hinten\n#end[S]\n#begin[T\n", R"(""(" S ",""))"},
      // Only the first "]" ends the key; "[END]" in capitals does not close.
      {u"[K]a]b[end]", R"(""{K=a]b})"},
      {u"[K]a[END]\nb[end]", R"(""{K=a[END]\r\nb})"},
      // Indented continuation lines lose their indentation.
      {u"[K]eins\n   zwei\n\tdrei[end]x", R"(""{K=eins\r\nzwei\r\ndrei})"},
      // Nothing behind the key: no line break before the first text, and a closing
      // line that is only [end] adds nothing.
      {u"[K]\n\nText\n[end]\n[L]l[end]", R"(""{K=Text|L=l})"},
      {u"[K]a\n\nb[end]", R"(""{K=a\r\n\r\nb})"},
      // An unterminated value swallows everything up to the end, sections included.
      {u"[K]a\n#begin[S]\n[L]l", R"(""{K=a\r\n#begin[S]\r\n[L]l})"},
      // A lone [end] line is a key line of its own.
      {u"[end]\nx\n[end]\n[L]l[end]", R"(""{end=x|L=l})"},
      {u"[K][end]Rest", R"(""{K=})"},
      {u"[]x[end]", R"(""{=x})"},
      // Keys are stored as they come, repeated ones included.
      {u"[K]1[end]\n[k]2[end]", R"(""{K=1|k=2})"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DumpText(C.Text), C.Tree) << A(C.Text);
}

TEST(P2000Sections, ValAndChildFoldOnlyAsciiAndTakeTheFirst) {
  auto Root = ParseSections(u"#begin[Sec]\n[Menge]1[end]\n[MENGE]2[end]\n[Größe]3[end]\n#end[Sec]\n"
                            u"#begin[SEC]\n[Menge]4[end]\n#end[SEC]\n");
  const TP2Node* S = Root->Child(u"sec");
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S, Root->Children[0].get());
  EXPECT_EQ(Root->Children.size(), 2u);
  EXPECT_EQ(S->Parent, Root.get());
  EXPECT_EQ(S->Val(u"menge"), u"1");
  EXPECT_EQ(S->Val(u"Größe"), u"3");
  EXPECT_EQ(S->Val(u"GRÖSSE"), u"");
  EXPECT_EQ(S->Val(u"grösse"), u"");
  EXPECT_EQ(S->Val(u"Fehlt"), u"");
  EXPECT_EQ(Root->Child(u"Fehlt"), nullptr);
  EXPECT_EQ(TP2Node::Child(nullptr, u"Sec"), nullptr);
  EXPECT_EQ(TP2Node::Child(TP2Node::Child(Root.get(), u"Fehlt"), u"X"), nullptr);
  EXPECT_EQ(TP2Node::Child(Root.get(), u"SEC"), S);
}

TEST(P2000Sections, AMillionNestedSectionsBuildAndFreeWithoutRecursion) {
  std::u16string Text;
  for (int I = 0; I < 1000000; ++I) Text += u"#begin[X]\n";
  Text += u"[K]tief[end]\n";
  auto Root = ParseSections(Text);
  const TP2Node* N = Root.get();
  int Depth = 0;
  while (!N->Children.empty()) {
    N = N->Children[0].get();
    ++Depth;
  }
  EXPECT_EQ(Depth, 1000000);
  EXPECT_EQ(N->Val(u"K"), u"tief");
  Root.reset();
}

// ---------------------------------------------------------------- character set

TEST(P2000CharacterSet, DecisionByMarkAndMarker) {
  struct Case {
    std::string Bytes;
    std::u16string Text;
  } Cases[] = {
      // The byte-order mark wins over any marker.
      {"\xEF\xBB\xBF[Zeichensatz]OEM\n\xC3\xA4", u"[Zeichensatz]OEM\nä"},
      {"[Zeichensatz]UTF-8\n\xC3\xA4", u"[Zeichensatz]UTF-8\nä"},
      {"x [zeichensatz]utf\n\xC3\xA4", u"x [zeichensatz]utf\nä"},
      // Without a marker UTF-8 bytes come out as two Windows-1252 characters.
      {"[Zeichensatz]ANSI\n\xC3\xA4", u"[Zeichensatz]ANSI\nÃ¤"},
      {"[Zeichensatz] UTF\n\xC3\xA4", u"[Zeichensatz] UTF\nÃ¤"},
      {"\x80\x84", u"€„"},
      {"\xEF\xBB", u"ï»"},
      // OEM and IBM with any code-page number select code page 850.
      {"[Zeichensatz]IBM437\n\x84\x81", u"[Zeichensatz]IBM437\näü"},
      {"[ZEICHENSATZ]oem\n\x84", u"[ZEICHENSATZ]oem\nä"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DecodeP2000Text(Bytes(C.Bytes)), C.Text) << C.Bytes;
}

TEST(P2000CharacterSet, MarkerCountsOnlyWithinTheFirst8192Bytes) {
  const std::string Marker = "[Zeichensatz]UTF";
  const std::string Tail = "\n\xC3\xA4";
  auto Last = [&](std::size_t Pad) {
    return DecodeP2000Text(Bytes(std::string(Pad, 'x') + Marker + Tail)).back();
  };
  EXPECT_EQ(Last(8192 - Marker.size()), u'ä');     // ends on the last byte of the head
  EXPECT_EQ(Last(8192 - Marker.size() + 1), u'¤'); // cut by the boundary
  EXPECT_EQ(Last(9000), u'¤');
}

TEST(P2000CharacterSet, InvalidUtf8IsRefused) {
  for (const std::string& S : {"[Zeichensatz]UTF\nM\xFCller"s, "\xEF\xBB\xBFM\xFCller"s,
                               "[Zeichensatz]UTF\n\xC3"s})
    EXPECT_THROW(DecodeP2000Text(Bytes(S)), Exception) << S;
}

// ---------------------------------------------------------------- loading

TEST(P2000Load, CharacterSetsOfWholeFiles) {
  EXPECT_EQ(Load(DataDir + "utf8-bom.p83")->PrjName, u"Grünfläche Müller €");
  EXPECT_EQ(Load(DataDir + "oem.p83")->PrjName, u"Müller äö");
  try {
    Load(DataDir + "utf8-invalid.p83");
    FAIL() << "invalid UTF-8 was accepted";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(u"UTF-8"), std::u16string::npos) << E.what();
  }
}

TEST(P2000Load, UnreadableFileNamesPathAndReason) {
  std::remove(TempPath("gibt-es-nicht.p83").c_str());
  struct Case {
    std::string Path, Reason;
  } Cases[] = {
      {TempPath("gibt-es-nicht.p83"), "Die Datei oder ihr Ordner existiert nicht."},
      {testing::TempDir(), "Der Pfad ist ein Ordner."},
      // A device could deliver bytes without end.
      {"/dev/zero", "keine gewöhnliche Datei"},
  };
  for (const auto& C : Cases) {
    try {
      Load(C.Path);
      FAIL() << C.Path;
    } catch (const Exception& E) {
      std::string Msg = E.what();
      EXPECT_NE(Msg.find("„" + C.Path + "“"), std::string::npos) << Msg;
      EXPECT_NE(Msg.find(C.Reason), std::string::npos) << Msg;
    }
  }
}

// A copy cut anywhere loads, or, where the cut leaves a number with a piece of the key's end
// mark, is refused with the message that names the number.
TEST(P2000Load, TruncatedCopiesAndGarbageLoadOrAreRefusedWithTheNumber) {
  const std::string Full = ReadFile(DataDir + "bill.p83");
  ASSERT_GT(Full.size(), 1000u);
  for (std::size_t Cut = 0; Cut < Full.size(); Cut += 13) {
    std::string Path = WriteTemp("cut.p83", Full.substr(0, Cut));
    try {
      auto Doc = Load(Path);
      EXPECT_LE(Doc->Items.size(), 3u);
      EXPECT_EQ(Doc->SourceFormat, u"GAEB 2000");
    } catch (const Exception& E) {
      EXPECT_NE(std::string(E.what()).find("[e"), std::string::npos) << E.what();
      EXPECT_NE(std::string(E.what()).find("\u201C ist keine gültige Zahl."), std::string::npos)
          << E.what();
    }
  }
  std::mt19937 Rng(2000);
  std::string Garbage(1 << 16, '\0');
  for (char& C : Garbage) C = char(Rng());
  auto Doc = Load(WriteTemp("garbage.p83", Garbage));
  EXPECT_TRUE(Doc->Items.empty());
  std::remove(TempPath("cut.p83").c_str());
  std::remove(TempPath("garbage.p83").c_str());
}

// ---------------------------------------------------------------- builder

TEST(P2000Builder, DocumentFieldsOfABill) {
  auto Doc = Load(DataDir + "bill.p83");
  EXPECT_EQ(Doc->FileFormat, gfP2000);
  EXPECT_EQ(Doc->SourceFormat, u"GAEB 2000");
  ASSERT_TRUE(Doc->SourceTree);
  EXPECT_EQ(Doc->ProgSystem, u"Testsystem 1.0");
  EXPECT_EQ(Doc->PrjName, u"Neubau Halle");
  EXPECT_EQ(Doc->PrjBez, u"Halle Nord");
  EXPECT_EQ(Doc->Waehrung, u"EUR");
  EXPECT_EQ(Doc->DP, u"84");
  EXPECT_EQ(Doc->VergNr, u"V-17");
  EXPECT_EQ(Doc->AGAdresse,
            (std::vector<std::u16string>{u"Stadt Holmtal", u"Bauamt", u"Am Markt 1", u"24103 Holmtal"}));
  EXPECT_EQ(ParaLines(Doc->Vorbemerkungen), "*Allgemeines\nErste Zeile\nZweite Zeile\n\nNur Text\n");
  EXPECT_EQ(Doc->LVName, u"LV 1");
  EXPECT_EQ(Doc->LVBez, u"Rohbau");
  EXPECT_EQ(Doc->LVDatum, u"01.02.2026");
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{2, 4})); // the index level takes no part
}

TEST(P2000Builder, ItemTreeOfABill) {
  auto Doc = Load(DataDir + "bill.p83");
  ASSERT_EQ(Doc->Items.size(), 3u);

  const TGaebItem& Note = *Doc->Items[0];
  EXPECT_EQ(Note.Kind, gkHinweis);
  EXPECT_EQ(Note.Parent, nullptr);
  EXPECT_EQ(Note.OZ, u"");
  EXPECT_EQ(Note.Kurztext, u"");
  EXPECT_EQ(Note.LangtextRaw, u"Vorweg");
  EXPECT_EQ(ParaLines(Note.Langtext), "Vorweg\n");

  const TGaebItem& Area = *Doc->Items[1];
  EXPECT_EQ(Area.Kind, gkBereich);
  EXPECT_EQ(Area.OZRaw, u"1");
  EXPECT_EQ(Area.OZ, u"01");
  EXPECT_EQ(Area.Kurztext, u"Erdarbeiten");
  EXPECT_EQ(Area.KurztextOrig, u"Erdarbeiten");
  EXPECT_EQ(Area.KurztextRaw, u"Erdarbeiten");
  ASSERT_NE(Area.Source, nullptr);
  EXPECT_EQ(Area.Source->Name, u"LVBereich");
  EXPECT_EQ(Area.Source->Val(u"Bez"), u"Erdarbeiten");
  // Positions build nothing below themselves; unknown sections are skipped whole.
  ASSERT_EQ(Area.Children.size(), 3u);

  const TGaebItem& P1 = *Area.Children[0];
  EXPECT_EQ(P1.Kind, gkPosition);
  EXPECT_EQ(P1.Parent, &Area);
  EXPECT_EQ(P1.OZRaw, u"010010A");
  EXPECT_EQ(P1.OZ, u"01.0010A");
  EXPECT_TRUE(P1.HasMenge);
  EXPECT_DOUBLE_EQ(P1.Menge, 1234.5);
  EXPECT_EQ(P1.ME, u"m2");
  EXPECT_TRUE(P1.HasEP);
  EXPECT_DOUBLE_EQ(P1.EP, 12.5);
  EXPECT_FALSE(P1.HasGP);
  EXPECT_EQ(P1.BedarfRaw, u"m");
  EXPECT_EQ(P1.Bedarf, u"Bedarfsposition mit GB");
  EXPECT_FALSE(P1.Excluded);
  EXPECT_EQ(P1.Kurztext, u"Aushub");
  EXPECT_EQ(P1.KurztextOrig, u"Aushub");
  EXPECT_EQ(P1.LangtextRaw, u"Boden lösen\r\nund laden");
  EXPECT_EQ(ParaLines(P1.Langtext), "Boden lösen\nund laden\n");
  EXPECT_EQ(P1.Source->Val(u"OZ"), u"010010A");

  const TGaebItem& P2 = *Area.Children[1];
  EXPECT_EQ(P2.OZ, u"01.0020");
  EXPECT_FALSE(P2.HasMenge);
  EXPECT_EQ(P2.Menge, 0);
  EXPECT_FALSE(P2.HasEP);
  EXPECT_TRUE(P2.HasGP);
  EXPECT_DOUBLE_EQ(P2.GP, 99.9);
  EXPECT_EQ(P2.Bedarf, u"Bedarfsposition ohne GB");
  EXPECT_TRUE(P2.Excluded);
  EXPECT_EQ(P2.KurztextRaw, u"Eigener Kurztext"); // the empty one in Beschreibung falls back
  EXPECT_EQ(P2.Kurztext, u"Eigener Kurztext");
  EXPECT_EQ(P2.LangtextRaw, u"");                // not read outside Beschreibung
  EXPECT_TRUE(P2.Langtext.empty());

  const TGaebItem& Sub = *Area.Children[2];
  EXPECT_EQ(Sub.Kind, gkBereich);
  EXPECT_EQ(Sub.Parent, &Area);
  EXPECT_EQ(Sub.OZ, u"01.0002");
  EXPECT_EQ(Sub.Kurztext, u"");
  ASSERT_EQ(Sub.Children.size(), 2u);
  const TGaebItem& SubNote = *Sub.Children[0];
  EXPECT_EQ(SubNote.Kind, gkHinweis);
  EXPECT_EQ(SubNote.Parent, &Sub);
  EXPECT_EQ(SubNote.Kurztext, u"Hinweis kurz");
  EXPECT_EQ(SubNote.KurztextOrig, u"Hinweis kurz");
  EXPECT_EQ(SubNote.LangtextRaw, u"Hinweistext");
  EXPECT_EQ(ParaLines(SubNote.Langtext), "Hinweistext\n");
  const TGaebItem& P3 = *Sub.Children[1];
  EXPECT_EQ(P3.OZ, u"01.020030");
  EXPECT_EQ(P3.BedarfRaw, u"");
  EXPECT_EQ(P3.Bedarf, u"");
  EXPECT_FALSE(P3.Excluded);

  const TGaebItem& Last = *Doc->Items[2];
  EXPECT_EQ(Last.Kind, gkPosition);
  EXPECT_EQ(Last.Parent, nullptr);
  EXPECT_EQ(Last.OZ, u"09");

  // The excluded position counts in no total.
  EXPECT_DOUBLE_EQ(Doc->Total(), 1234.5 * 12.5 + 2 * 10);
}

TEST(P2000Builder, TopSectionCurrencyAndMissingParts) {
  // Without a GAEB section the root is the top section.
  auto D1 = BuildText(u"#begin[PrjInfo]\n[Name]X[end]\n#end[PrjInfo]\n"
                      u"#begin[Vergabe]\n[DP]83[end]\n#begin[VergabeInfo]\n[Wae]EUR[end]\n"
                      u"#end[VergabeInfo]\n#end[Vergabe]\n");
  EXPECT_EQ(D1->PrjName, u"X");
  EXPECT_EQ(D1->DP, u"83");
  EXPECT_EQ(D1->Waehrung, u"EUR");
  EXPECT_TRUE(D1->Items.empty());
  EXPECT_TRUE(D1->Lens.empty());

  auto D2 = BuildText(u"#begin[GAEB]\n#begin[PrjInfo]\n[Wae]DM[end]\n#end[PrjInfo]\n"
                      u"#begin[Vergabe]\n#begin[VergabeInfo]\n[Wae]   [end]\n#end[VergabeInfo]\n"
                      u"#begin[LV]\n#begin[Position]\n[OZ]1 2[end]\n#end[Position]\n#end[LV]\n"
                      u"#end[Vergabe]\n#end[GAEB]\n");
  EXPECT_EQ(D2->Waehrung, u"DM");
  ASSERT_EQ(D2->Items.size(), 1u);
  EXPECT_EQ(D2->Items[0]->OZ, u"1.2"); // no levels declared

  // Vergabe below something else than the top section is not seen.
  auto D3 = BuildText(u"#begin[GAEB]\n#begin[X]\n#begin[Vergabe]\n[DP]83[end]\n");
  EXPECT_EQ(D3->DP, u"");
  EXPECT_EQ(D3->SourceFormat, u"GAEB 2000");
  EXPECT_EQ(D3->FileFormat, gfP2000);
}

TEST(P2000Builder, ClientAddressLines) {
  struct Case {
    std::u16string Keys;
    std::vector<std::u16string> Lines;
  } Cases[] = {
      {u"[PLZ]24103[end]", {u"24103"}},
      {u"[Ort] Holmtal [end]", {u"Holmtal"}},
      {u"[Name2]  [end]\n[Name4]D[end]\n[PLZ] [end]\n[Ort] [end]", {u"D"}},
      {u"", {}},
  };
  for (const auto& C : Cases) {
    auto Doc = BuildText(u"#begin[Vergabe]\n#begin[AG]\n#begin[Adresse]\n" + C.Keys +
                         u"\n#end[Adresse]\n#end[AG]\n#end[Vergabe]\n");
    EXPECT_EQ(Doc->AGAdresse, C.Lines) << A(C.Keys);
  }
  EXPECT_TRUE(BuildText(u"#begin[Vergabe]\n#begin[AG]\n[VergNr]1[end]\n")->AGAdresse.empty());
}

TEST(P2000Builder, PreliminaryRemarksFromHeadingsAlone) {
  auto Doc = BuildText(u"#begin[Vergabe]\n"
                       u"#begin[ZusText]\n[Ueberschr]Eins[end]\n#end[ZusText]\n"
                       u"#begin[ZusText]\n[Ueberschr]Zwei[end]\n[Text][end]\n#end[ZusText]\n"
                       u"#begin[ZusText]\n[Ueberschr]  [end]\n#end[ZusText]\n"
                       u"#begin[LV]\n#begin[ZusText]\n[Text]Im LV[end]\n#end[ZusText]\n");
  EXPECT_EQ(ParaLines(Doc->Vorbemerkungen), "*Eins\n\n*Zwei\n");
  ASSERT_EQ(Doc->Items.size(), 1u); // a ZusText in the bill is a note
  EXPECT_EQ(Doc->Items[0]->Kind, gkHinweis);
  EXPECT_EQ(Doc->Items[0]->LangtextRaw, u"Im LV");
}

TEST(P2000Builder, AreaTitlesUnderBezTxAndTextsUnderTextRtf) {
  auto Doc = LoadP2000File(Utf8ToUtf16(DataDir + "beztx-textrtf.p83"));
  // Title and body of the first section, then the RTF-only section as a block of its own.
  EXPECT_EQ(ParaLines(Doc->Vorbemerkungen),
            "*Vorbemerkungen\nAllgemeine Vertragsbedingungen\n\n0 Hinweise\n0.1 Angaben zur Baustelle\n"
            "\nBaukurzbeschreibung\nRohbau in Massivbauweise\n");
  ASSERT_EQ(Doc->Items.size(), 2u);
  const TGaebItem& Rohbau = *Doc->Items[0];
  EXPECT_EQ(Rohbau.Kurztext, u"Rohbau");
  EXPECT_EQ(Rohbau.KurztextOrig, u"Rohbau");
  EXPECT_EQ(Rohbau.KurztextRaw, u"Rohbau");
  EXPECT_EQ(Doc->Items[1]->Kurztext, u"Ausbau");  // Bez first, BezTx only in its place
  ASSERT_EQ(Rohbau.Children.size(), 2u);
  EXPECT_EQ(Rohbau.Children[0]->Kind, gkHinweis);
  EXPECT_EQ(ParaLines(Rohbau.Children[0]->Langtext), "Hinweis nur in TextRTF\n");
  EXPECT_EQ(Rohbau.Children[1]->Kurztext, u"St\u00fctze betonieren");
}

TEST(P2000Builder, TextRtfOnlyWhereTheTextIsMissing) {
  struct {
    std::u16string Keys;
    std::string Remarks, Note;
  } Cases[] = {
      {u"[Text]T[end]\n[TextRTF]R[end]\n", "T\n\nR\n", "T\n"},
      {u"[TextRTF]R[end]\n", "R\n", "R\n"},
      {u"[Text]T[end]\n[TextRTF][end]\n", "T\n", "T\n"},
      {u"[Ueberschr]U[end]\n[TextRTF]R[end]\n", "*U\nR\n", "R\n"},
      {u"[textrtf]{\\rtf1 F\\b ett}[end]\n", "F*ett\n", "F*ett\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(A(C.Keys));
    auto Doc = BuildText(u"#begin[Vergabe]\n#begin[ZusText]\n" + C.Keys +
                         u"#end[ZusText]\n#begin[LV]\n#begin[Hinweis]\n" + C.Keys + u"#end[Hinweis]\n");
    EXPECT_EQ(ParaLines(Doc->Vorbemerkungen), C.Remarks);
    ASSERT_EQ(Doc->Items.size(), 1u);
    EXPECT_EQ(ParaLines(Doc->Items[0]->Langtext), C.Note);
  }
  // A long text in the description still comes first.
  auto Doc = BuildText(u"#begin[Vergabe]\n#begin[LV]\n#begin[ZusText]\n[TextRTF]R[end]\n"
                       u"#begin[Beschreibung]\n[Langtext]L[end]\n#end[Beschreibung]\n");
  EXPECT_EQ(Doc->Items.at(0)->LangtextRaw, u"L");
}

TEST(P2000Builder, AreaTitleFallsBackToBezTxOnlyWhenBezIsEmpty) {
  struct {
    std::u16string Keys, Title;
  } Cases[] = {
      {u"[BezTx]Titel[end]\n", u"Titel"},
      {u"[BEZTX]Titel[end]\n", u"Titel"},
      {u"[Bez][end]\n[beztx]Titel[end]\n", u"Titel"},
      {u"[Bez]Eigener[end]\n[BezTx]Titel[end]\n", u"Eigener"},
      {u"", u""},
  };
  for (const auto& C : Cases) {
    auto Doc = BuildText(u"#begin[Vergabe]\n#begin[LV]\n#begin[LVBereich]\n[OZ]1[end]\n" + C.Keys);
    ASSERT_EQ(Doc->Items.size(), 1u);
    EXPECT_EQ(Doc->Items[0]->Kurztext, C.Title) << A(C.Keys);
  }
}

// ENTF J (in either case, blanks around it) marks a position that entfällt: it is kept and
// excluded from every total; N or anything else leaves it as it is.
TEST(P2000Builder, PositionsThatEntfallen) {
  struct {
    std::u16string Key;
    bool NotAppl;
  } Cases[] = {{u"[ENTF]J[end]\n", true}, {u"[entf] j [end]\n", true}, {u"[ENTF]N[end]\n", false},
               {u"[ENTF]Ja[end]\n", false}, {u"", false}};
  for (const auto& C : Cases) {
    auto Doc = BuildText(u"#begin[Vergabe]\n#begin[LV]\n#begin[Position]\n[OZ]1[end]\n"
                         u"[Menge]2[end]\n[EP]3,5[end]\n" + C.Key);
    ASSERT_EQ(Doc->Items.size(), 1u);
    const TGaebItem& P = *Doc->Items[0];
    EXPECT_EQ(P.NotAppl, C.NotAppl) << A(C.Key);
    EXPECT_EQ(P.Excluded, C.NotAppl) << A(C.Key);
    EXPECT_EQ(Doc->TotalCents(), C.NotAppl ? 0 : 700) << A(C.Key);
  }
}

namespace {

std::u16string LevelsText(const std::vector<std::u16string>& Lens) {
  std::u16string T = u"#begin[Vergabe]\n#begin[LV]\n#begin[LVInfo]\n";
  for (const auto& L : Lens) T += u"#begin[LVGlied]\n[Laenge]" + L + u"[end]\n#end[LVGlied]\n";
  return T + u"#end[LVInfo]\n";
}

std::u16string OZFor(const std::vector<std::u16string>& Lens, const std::u16string& Raw) {
  auto Doc = BuildText(LevelsText(Lens) + u"#begin[Position]\n[OZ]" + Raw + u"[end]\n");
  if (Doc->Items.size() != 1) return u"<no item>";
  EXPECT_EQ(Doc->Items[0]->OZRaw, Raw);
  return Doc->Items[0]->OZ;
}

} // namespace

TEST(P2000Builder, OrdinalNumbersInDisplayForm) {
  const std::vector<std::u16string> L224{u"2", u"2", u"4"};
  struct Case {
    std::vector<std::u16string> Lens;
    std::u16string Raw, OZ;
  } Cases[] = {
      {L224, u"01020010", u"01.02.0010"},
      {L224, u" 1 2  10", u"01.02.0010"},
      {L224, u"1 2", u"01.02"},
      {L224, u"1", u"01"},
      {L224, u"0102", u"01.02"},
      {L224, u"01020010A", u"01.02.0010A"},
      {L224, u"0102001A", u"01.02.001A"},
      {L224, u"0A020010", u"0A.02.0010"},
      {L224, u"01  0010", u"01.0010"},
      {L224, u"12345678901", u"12.34.5678901"},
      {L224, u"  ", u""},
      {L224, u"", u""},
      {{u"2", u"0", u"4"}, u"01020010", u"01.020010"},
      {{u"3"}, u"12", u"012"},
      {{}, u"01 02 0010", u"01.02.0010"},
      {{}, u" 1  2   10 ", u"1.2.10"},
      {{}, u"1.2.3", u"1.2.3"},
      {{}, u"", u""},
      // A tab is no separator without levels; a letter length counts as 0; a
      // negative length moves the reading position back.
      {{}, u"1\t2 3", u"1\t2.3"},
      {{u"2", u"ab", u"4"}, u"01020010", u"01.020010"},
      {{u"2", u"-2", u"2"}, u"0102", u"01.0102"},
      {{u" 2 ", u"+2"}, u"0102", u"01.02"},
  };
  for (const auto& C : Cases) EXPECT_EQ(OZFor(C.Lens, C.Raw), C.OZ) << A(C.Raw);
}

TEST(P2000Builder, LevelLengthsSkipIndexLevelsAndRefuseAbsurdLengths) {
  auto Doc = BuildText(u"#begin[Vergabe]\n#begin[LV]\n#begin[LVInfo]\n"
                       u"#begin[LVGlied]\n[Typ] index [end]\n[Laenge]1[end]\n#end[LVGlied]\n"
                       u"#begin[LVGlied]\n[Typ]LVStufe[end]\n[Laenge]x[end]\n#end[LVGlied]\n"
                       u"#begin[LVGlied]\n[Typ]Position[end]\n#end[LVGlied]\n"
                       u"#begin[LVGlied]\n[Laenge]99999999999[end]\n#end[LVGlied]\n"
                       u"#begin[LVGlied]\n[Laenge]3[end]\n#end[LVGlied]\n"
                       u"#begin[Index]\n[Laenge]5[end]\n#end[Index]\n");
  EXPECT_EQ(Doc->Lens, (std::vector<std::int32_t>{0, 0, 0, 3}));

  // A short number is padded to its level length, so the length is bounded.
  EXPECT_EQ(OZFor({u"255"}, u"7"), std::u16string(254, u'0') + u"7");
  try {
    OZFor({u"2", u"256"}, u"7");
    FAIL() << "a level of 256 places was accepted";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(u"256"), std::u16string::npos) << E.what();
  }

  // Every number is sliced with all levels, so their count is bounded too;
  // index levels do not count.
  std::vector<std::u16string> Many(64, u"0");
  EXPECT_EQ(OZFor(Many, u"1 2"), u"1 2");
  auto WithIndex = LevelsText(Many) + u"#begin[LVGlied]\n[Typ]Index[end]\n#end[LVGlied]\n";
  EXPECT_EQ(BuildText(WithIndex)->Lens.size(), 64u);
  Many.push_back(u"1");
  try {
    OZFor(Many, u"1");
    FAIL() << "65 levels were accepted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Die Datei gibt mehr als 64 Stufen der Ordnungszahl an.");
  }
}

TEST(P2000Builder, AreasNestAtMost256Deep) {
  auto Nested = [](int Depth) {
    std::u16string T = u"#begin[Vergabe]\n#begin[LV]\n";
    for (int I = 0; I < Depth; ++I) T += u"#begin[LVBereich]\n";
    return T + u"#begin[Position]\n[OZ]1[end]\n";
  };
  auto Doc = BuildText(Nested(256));
  const TGaebItem* I = Doc->Items[0].get();
  int Depth = 1;
  while (I->Kind == gkBereich) {
    ASSERT_EQ(I->Children.size(), 1u);
    I = I->Children[0].get();
    ++Depth;
  }
  EXPECT_EQ(Depth, 257); // 256 areas and the position
  EXPECT_EQ(I->Parent->Parent->Kind, gkBereich);

  for (int Deep : {257, 1000000}) {
    std::string Path = WriteTemp("deep.p83", A(Nested(Deep)));
    try {
      Load(Path);
      FAIL() << Deep << " nested areas were accepted";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), u"Die Datei ist zu tief verschachtelt: mehr als 256 Bereichsebenen.");
    }
  }
  std::remove(TempPath("deep.p83").c_str());
}
