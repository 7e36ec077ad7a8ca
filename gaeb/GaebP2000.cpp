/*
 * Reads a GAEB 2000 file into a bill. LoadP2000File runs the steps in order: the bytes are decoded
 * by their character set, the text is split into lines, and the lines are built into a tree of
 * sections with key/value pairs. TP2Builder then walks that tree into a TGaebDoc. Each item keeps
 * a pointer to its section, so the tree is handed to the document and lives as long as it does.
 * Level lengths read from LVInfo must be in the builder before any ordinal number is formatted.
 */
#include "gaeb/GaebP2000.h"

#include "gaeb/GaebFile.h"
#include "gaeb/GaebRtf.h"

namespace quendal {

// ---------------------------------------------------------------- sections

TP2Node::~TP2Node() { FreeChildren(*this); }

// Defined here, where TP2Node is a complete type; the model header only declares it.
void TP2NodeDeleter::operator()(TP2Node* Node) const noexcept { delete Node; }

// Linear scan where the first match wins and later duplicate keys are never seen. A missing key
// and an empty value both give an empty string.
std::u16string TP2Node::Val(std::u16string_view K) const {
  for (const auto& [Key, Value] : Keys)
    if (SameTextAscii(Key, K)) return Value;
  return {};
}

// First child with the name, as for Val; a repeated section is reached only by walking Children.
const TP2Node* TP2Node::Child(std::u16string_view N) const {
  for (const auto& C : Children)
    if (SameTextAscii(C->Name, N)) return C.get();
  return nullptr;
}

const TP2Node* TP2Node::Child(const TP2Node* Node, std::u16string_view N) {
  return Node ? Node->Child(N) : nullptr;
}

namespace {

// Hands out the lines of a text one by one: CR LF, a lone CR and a lone LF
// each end a line; a line end at the very end adds no empty line. Each line
// comes without its leading characters U+0000..U+0020.
class TLineReader {
public:
  explicit TLineReader(std::u16string_view S) : FText(S) {}

  // Returns false once the position reaches the end. For "a\r\nb\n" it gives "a" and "b" and then
  // stops, because the final LF moves the position exactly to the end. "a\r\r" gives "a" and "".
  bool Next(std::u16string_view& Line) {
    if (FPos >= FText.size()) return false;
    std::size_t End = FPos;
    while (End < FText.size() && FText[End] != u'\r' && FText[End] != u'\n') ++End;
    // Only the left side is trimmed, so trailing spaces stay part of a value that runs over
    // several lines.
    Line = TrimLeft(FText.substr(FPos, End - FPos));
    if (End < FText.size()) {
      // CR LF counts as one line end, not as a line followed by an empty one.
      if (FText[End] == u'\r' && End + 1 < FText.size() && FText[End + 1] == u'\n') ++End;
      ++End;
    }
    FPos = End;
    return true;
  }

private:
  std::u16string_view FText;
  std::size_t FPos = 0;
};

constexpr std::u16string_view EndMark = u"[end]";

} // namespace

// Lines starting with "#begin[" open a child of the current section, and "#end[" closes the
// current one whatever name it gives. Sections still open at the end of the text simply end there.
// Every other line that is not a "[Key]value" line is ignored.
std::unique_ptr<TP2Node> ParseSections(std::u16string_view S) {
  auto Root = std::make_unique<TP2Node>(std::u16string(), nullptr);
  TP2Node* Cur = Root.get();
  TLineReader Lines(S);
  std::u16string_view Line;
  while (Lines.Next(Line)) {
    if (StartsTextAscii(Line, u"#begin[")) {
      std::size_t Close = Line.find(u']');
      std::u16string Name = Close == std::u16string_view::npos
                                ? std::u16string()
                                : std::u16string(Line.substr(7, Close - 7));
      Cur->Children.push_back(std::make_unique<TP2Node>(std::move(Name), Cur));
      Cur = Cur->Children.back().get();
      continue;
    }
    if (StartsTextAscii(Line, u"#end[")) {
      // A surplus "#end[" at the root is ignored, so Cur never becomes null.
      if (Cur->Parent) Cur = Cur->Parent;
      continue;
    }
    if (Line.empty() || Line[0] != u'[') continue;
    std::size_t Close = Line.find(u']');
    if (Close == std::u16string_view::npos) continue;
    std::u16string Key(Line.substr(1, Close - 1));
    std::u16string_view Rest = Line.substr(Close + 1);
    // "[OZ]01 02[end]" gives key "OZ" with value "01 02". Nothing after "[end]" on the line is
    // read.
    std::size_t EndPos = Rest.find(EndMark);
    if (EndPos != std::u16string_view::npos) {
      Cur->Keys.emplace_back(std::move(Key), std::u16string(Rest.substr(0, EndPos)));
      continue;
    }
    // The value runs on over the following lines up to the first "[end]".
    std::u16string Value(Rest);
    std::u16string_view More;
    while (Lines.Next(More)) {
      std::size_t Stop = More.find(EndMark);
      // A line that starts with "[end]" (after left trimming) ends the value without adding a line
      // break. If the text ends first, the value keeps whatever was collected.
      if (Stop == 0) break;
      // Continuation lines are joined with CR LF, but none goes before the first text when the key
      // line held no value.
      if (!Value.empty()) Value += u"\r\n";
      if (Stop != std::u16string_view::npos) {
        Value.append(More.substr(0, Stop));
        break;
      }
      Value.append(More);
    }
    Cur->Keys.emplace_back(std::move(Key), std::move(Value));
  }
  return Root;
}

// ---------------------------------------------------------------- character set

namespace {

// Whether the ASCII-lower-case text holds Marker (given in lower case).
bool HasMarker(std::u16string_view LowerHead, std::u16string_view Marker) {
  return LowerHead.find(Marker) != std::u16string_view::npos;
}

} // namespace

// The marker search is ASCII case-insensitive, so "[ZeichenSatz]UTF8" matches. No space may stand
// between "]" and the name.
std::u16string DecodeP2000Text(const TBytes& Bytes) {
  if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF)
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Bytes.data()) + 3,
                                        Bytes.size() - 3));
  // The head is read as Windows-1252 only to find the ASCII marker, and long files are searched
  // only in their first 8192 bytes.
  std::u16string Head = DecodeCp1252(Bytes, 0, Bytes.size() < 8192 ? -1 : 8192);
  for (char16_t& C : Head) C = AsciiLower(C);
  // UTF is tested first, so a head naming both UTF and OEM is read as UTF-8.
  if (HasMarker(Head, u"[zeichensatz]utf"))
    return Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  if (HasMarker(Head, u"[zeichensatz]oem") || HasMarker(Head, u"[zeichensatz]ibm"))
    return DecodeCodePage(Bytes, 850);
  return DecodeCp1252(Bytes);
}

// ---------------------------------------------------------------- builder

bool IsAllDigits(std::u16string_view S) {
  // Empty text is not all digits, so an empty piece is never padded.
  if (S.empty()) return false;
  for (char16_t C : S)
    if (C < u'0' || C > u'9') return false;
  return true;
}

namespace {

std::u16string Trimmed(std::u16string_view S) { return std::u16string(Trim(S)); }

// KurztextOrig keeps the short text as read, so later changes to Kurztext leave it intact.
void SetShortText(TGaebItem& Item) {
  Item.Kurztext = ParasToPlainText(TextToParas(Item.KurztextRaw));
  Item.KurztextOrig = Item.Kurztext;
}

} // namespace

// Without level lengths, the text is split on spaces and rejoined with dots: " 01  02 0010 " gives
// "01.02.0010". With lengths {2,2,4}, " 1 2  10" is sliced into " 1", " 2" and "  10". After
// trimming, all-digit pieces are left-padded with zeros to their level length, giving
// "01.02.0010". Any text beyond the last level is appended trimmed and without a dot.
std::u16string TP2Builder::FormatOZ(std::u16string_view Raw) const {
  std::u16string R;
  if (FLens.empty()) {
    std::u16string_view T = Trim(Raw);
    std::size_t I = 0;
    while (I < T.size()) {
      std::size_t J = T.find(u' ', I);
      if (J == std::u16string_view::npos) J = T.size();
      if (J > I) {
        if (!R.empty()) R += u'.';
        R.append(T.substr(I, J - I));
      }
      I = J + 1;
    }
    return R;
  }
  // The reading position may move before the first character (negative
  // lengths); it then reads from the first.
  std::int64_t Pos = 0;
  const auto Size = std::int64_t(Raw.size());
  for (const std::int32_t L : FLens) {
    // A zero or negative length takes no piece but still moves the reading position, backwards
    // when negative.
    if (L > 0) {
      std::int64_t From = Pos < 0 ? 0 : Pos;
      std::u16string_view Piece;
      // substr clamps a length that runs past the end, so a short last level takes what is left.
      if (From < Size) Piece = Raw.substr(std::size_t(From), std::size_t(L));
      Piece = Trim(Piece);
      if (!Piece.empty()) {
        if (!R.empty()) R += u'.';
        if (IsAllDigits(Piece) && Piece.size() < std::size_t(L))
          R.append(std::size_t(L) - Piece.size(), u'0');
        R.append(Piece);
      }
    }
    Pos += L;
  }
  std::int64_t From = Pos < 0 ? 0 : Pos;
  if (From < Size) R.append(Trim(Raw.substr(std::size_t(From))));
  return R;
}

// Every section is optional. A file without "Vergabe" or "LV" yields a bill with only what was
// read up to that point, and no error. Without a "GAEB" section the root itself is searched.
std::unique_ptr<TGaebDoc> TP2Builder::Build(const TP2Node& Root) {
  auto Doc = std::make_unique<TGaebDoc>();
  Doc->SourceFormat = u"GAEB 2000";
  Doc->FileFormat = gfP2000;

  const TP2Node* Top = Root.Child(u"GAEB");
  if (!Top) Top = &Root;

  if (const TP2Node* Info = Top->Child(u"GAEBInfo"))
    Doc->ProgSystem = Trimmed(Info->Val(u"ProgSystem"));
  if (const TP2Node* Prj = Top->Child(u"PrjInfo")) {
    Doc->PrjName = Trimmed(Prj->Val(u"Name"));
    Doc->PrjBez = Trimmed(Prj->Val(u"Bez"));
    Doc->Waehrung = Trimmed(Prj->Val(u"Wae"));
  }

  const TP2Node* Vergabe = Top->Child(u"Vergabe");
  if (!Vergabe) return Doc;
  Doc->DP = Trimmed(Vergabe->Val(u"DP"));
  if (const TP2Node* VInfo = Vergabe->Child(u"VergabeInfo")) {
    // The currency under VergabeInfo replaces the one from PrjInfo only when it is not blank.
    std::u16string Wae = Trimmed(VInfo->Val(u"Wae"));
    if (!Wae.empty()) Doc->Waehrung = std::move(Wae);
  }
  if (const TP2Node* AG = Vergabe->Child(u"AG")) {
    Doc->VergNr = Trimmed(AG->Val(u"VergNr"));
    if (const TP2Node* Adr = AG->Child(u"Adresse")) {
      for (const char16_t* K : {u"Name1", u"Name2", u"Name3", u"Name4", u"Strasse"}) {
        std::u16string Line = Trimmed(Adr->Val(K));
        if (!Line.empty()) Doc->AGAdresse.push_back(std::move(Line));
      }
      // PLZ and Ort are joined by a space and trimmed again, so when one is missing no stray space
      // remains.
      std::u16string Town = Trimmed(Trimmed(Adr->Val(u"PLZ")) + u" " + Trimmed(Adr->Val(u"Ort")));
      if (!Town.empty()) Doc->AGAdresse.push_back(std::move(Town));
    }
  }
  // Every ZusText under Vergabe goes into the preliminary remarks in file order, each led by its
  // heading in bold when it has one.
  for (const auto& Sec : Vergabe->Children) {
    if (!SameTextAscii(Sec->Name, u"ZusText")) continue;
    TRichParas Block = TextToParas(Sec->Val(u"Text"));
    // Some writers keep only a title in Text and the body in TextRTF.
    const std::u16string Rtf = Sec->Val(u"TextRTF");
    if (!Rtf.empty()) AppendParas(Block, TextToParas(Rtf));
    std::u16string Heading = Trimmed(Sec->Val(u"Ueberschr"));
    if (!Heading.empty()) {
      TRichPara H;
      H.Runs.push_back(MakeRun(Heading, TRunStyle{rsBold}));
      Block.insert(Block.begin(), std::move(H));
    }
    AppendParas(Doc->Vorbemerkungen, Block);
  }

  const TP2Node* LV = Vergabe->Child(u"LV");
  if (!LV) return Doc;
  if (const TP2Node* LVInfo = LV->Child(u"LVInfo")) {
    Doc->LVName = Trimmed(LVInfo->Val(u"Name"));
    Doc->LVBez = Trimmed(LVInfo->Val(u"Bez"));
    Doc->LVDatum = Trimmed(LVInfo->Val(u"Datum"));
    for (const auto& G : LVInfo->Children) {
      if (!SameTextAscii(G->Name, u"LVGlied")) continue;
      // LVGlied sections of type "Index" are not counted as levels of the ordinal number.
      if (SameTextAscii(Trim(G->Val(u"Typ")), u"Index")) continue;
      const std::int32_t L = LevelLength(G->Val(u"Laenge"));
      if (FLens.size() == std::size_t(MaxLevels))
        throw Exception(u"Die Datei gibt mehr als " + WholeNumberText(MaxLevels) +
                        u" Stufen der Ordnungszahl an.");
      FLens.push_back(L);
    }
  }
  // FLens stays in the builder because FormatOZ reads it during BuildItems. It is never cleared,
  // so one builder serves one file.
  Doc->Lens = FLens;

  BuildItems(*LV, Doc->Items);
  return Doc;
}

// Only LVBereich, Position, Hinweis and ZusText sections become items; every other child section
// is passed over.
void TP2Builder::BuildItems(const TP2Node& Section,
                            std::vector<std::unique_ptr<TGaebItem>>& Target) {
  // Walks the areas with an explicit stack, in document order; the stack is
  // one frame per area level, so the depth limit also bounds it.
  struct TFrame {
    const TP2Node* Section;
    TGaebItem* Parent;
    std::vector<std::unique_ptr<TGaebItem>>* Target;
    std::size_t Next;
  };
  std::vector<TFrame> Stack{{&Section, nullptr, &Target, 0}};
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    // A frame is finished once all of its section's children have been taken; its parent frame
    // then resumes where it stopped.
    if (F.Next == F.Section->Children.size()) {
      Stack.pop_back();
      continue;
    }
    const TP2Node& Sec = *F.Section->Children[F.Next++];
    TGaebItem* Parent = F.Parent;
    auto NewItem = [&](TGaebItemKind AKind) -> TGaebItem& {
      auto Item = std::make_unique<TGaebItem>(AKind);
      Item->Parent = Parent;
      Item->Source = &Sec;
      F.Target->push_back(std::move(Item));
      return *F.Target->back();
    };

    if (SameTextAscii(Sec.Name, u"LVBereich")) {
      // The stack holds the LV frame plus one frame per open area. An area found at size 257,
      // below 256 open areas, is refused, so at most 256 levels are read.
      if (Stack.size() > std::size_t(MaxAreaDepth))
        throw Exception(u"Die Datei ist zu tief verschachtelt: mehr als " +
                        WholeNumberText(MaxAreaDepth) + u" Bereichsebenen.");
      TGaebItem& Area = NewItem(gkBereich);
      Area.OZRaw = Sec.Val(u"OZ");
      Area.OZ = FormatOZ(Area.OZRaw);
      Area.KurztextRaw = Sec.Val(u"Bez");
      // Some writers give the title under BezTx instead.
      if (Area.KurztextRaw.empty()) Area.KurztextRaw = Sec.Val(u"BezTx");
      SetShortText(Area);
      Stack.push_back({&Sec, &Area, &Area.Children, 0}); // invalidates F
    } else if (SameTextAscii(Sec.Name, u"Position")) {
      TGaebItem& Pos = NewItem(gkPosition);
      Pos.OZRaw = Sec.Val(u"OZ");
      Pos.OZ = FormatOZ(Pos.OZRaw);
      // ReadNumber leaves the Has flag false for blank text and raises for text that is no number.
      Pos.HasMenge = ReadNumber(&Pos, u"Die Menge", Sec.Val(u"Menge"), TryParseGaebNumber, Pos.Menge);
      Pos.ME = Trimmed(Sec.Val(u"ME"));
      Pos.HasEP = ReadNumber(&Pos, u"Der Einheitspreis", Sec.Val(u"EP"), TryParseGaebNumber, Pos.EP);
      Pos.HasGP = ReadNumber(&Pos, u"Der Gesamtbetrag", Sec.Val(u"GB"), TryParseGaebNumber, Pos.GP);
      Pos.BedarfRaw = Trimmed(Sec.Val(u"Bedarf"));
      // "M" in any ASCII case marks a contingency that is counted. Any other non-blank value marks
      // one that is excluded from totals.
      if (!Pos.BedarfRaw.empty()) {
        if (SameTextAscii(Pos.BedarfRaw, u"M")) {
          Pos.Bedarf = u"Bedarfsposition mit GB";
        } else {
          Pos.Bedarf = u"Bedarfsposition ohne GB";
          Pos.Excluded = true;
        }
      }
      // A position that "entfällt" is printed but counts nowhere.
      if (SameTextAscii(Trim(Sec.Val(u"ENTF")), u"J")) {
        Pos.NotAppl = true;
        Pos.Excluded = true;
      }
      if (const TP2Node* Beschr = Sec.Child(u"Beschreibung")) {
        Pos.KurztextRaw = Beschr->Val(u"Kurztext");
        Pos.LangtextRaw = Beschr->Val(u"Langtext");
      }
      // The short text directly in the Position section is used only when Beschreibung gives none.
      if (Pos.KurztextRaw.empty()) Pos.KurztextRaw = Sec.Val(u"Kurztext");
      SetShortText(Pos);
      Pos.Langtext = TextToParas(Pos.LangtextRaw);
    } else if (SameTextAscii(Sec.Name, u"Hinweis") || SameTextAscii(Sec.Name, u"ZusText")) {
      // A note without Beschreibung keeps an empty short text, since SetShortText is not called
      // for it.
      TGaebItem& Note = NewItem(gkHinweis);
      std::u16string LangSource;
      if (const TP2Node* Beschr = Sec.Child(u"Beschreibung")) {
        Note.KurztextRaw = Beschr->Val(u"Kurztext");
        SetShortText(Note);
        LangSource = Beschr->Val(u"Langtext");
      }
      // The long text comes from the first non-empty source, in this order: Beschreibung's
      // Langtext, then Text, then TextRTF.
      if (LangSource.empty()) LangSource = Sec.Val(u"Text");
      if (LangSource.empty()) LangSource = Sec.Val(u"TextRTF");
      Note.LangtextRaw = std::move(LangSource);
      Note.Langtext = TextToParas(Note.LangtextRaw);
    }
  }
}

// ---------------------------------------------------------------- loading

namespace {

} // namespace

std::unique_ptr<TGaebDoc> LoadP2000File(const std::u16string& FileName) {
  std::unique_ptr<TP2Node> Root;
  TFileIdentity Source;
  {
    // The bytes and the decoded text are freed at the end of this block, before the bill is built.
    const TBytes Bytes = ReadFileBytes(FileName, Source);
    const std::u16string Text = DecodeP2000Text(Bytes);
    Root = ParseSections(Text);
  }
  TP2Builder Builder;
  // On an exception the partly built document and the tree are freed here.
  std::unique_ptr<TGaebDoc> Doc = Builder.Build(*Root);
  // The tree moves into the document's pointer with TP2NodeDeleter, so the items' Source pointers
  // stay valid as long as the document lives.
  Doc->SourceTree.reset(Root.release());
  Doc->Source = Source;
  // Runs after the document owns the tree, so if it raises, the document frees both items and
  // tree.
  CheckAmounts(*Doc);
  return Doc;
}

} // namespace quendal
