#include "gaeb/GaebXmlReader.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "gaeb/NumFormat.h"
#include "gaeb/XmlDom.h"

namespace quendal {

// ---------------------------------------------------------------- node helpers

_xmlNode* XmlChild(const _xmlNode* Node, std::u16string_view Name) {
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C))
    if (XmlNodeType(C) == xntElement && XmlLocalNameIs(C, Name)) return C;
  return nullptr;
}

_xmlNode* XmlPath(const _xmlNode* Node, std::initializer_list<std::u16string_view> Names) {
  auto* Cur = const_cast<_xmlNode*>(Node);
  for (std::u16string_view Name : Names) {
    if (!Cur) return nullptr;
    Cur = XmlChild(Cur, Name);
  }
  return Cur;
}

namespace {
// One output string for the whole subtree, so a long text costs linear time.
void AppendNodeText(const _xmlNode* Node, std::u16string& Out) {
  int Type = XmlNodeType(Node);
  if (Type == xntText || Type == xntCData) {
    XmlAppendNodeValue(Node, Out);
    return;
  }
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C)) AppendNodeText(C, Out);
}
} // namespace

std::u16string XmlNodeText(const _xmlNode* Node) {
  std::u16string R;
  AppendNodeText(Node, R);
  return R;
}

std::u16string XmlChildText(const _xmlNode* Node, std::u16string_view Name) {
  return std::u16string(Trim(XmlNodeText(XmlChild(Node, Name))));
}

std::u16string XmlAttr(const _xmlNode* Node, std::u16string_view Name) {
  std::u16string V;
  if (!XmlGetAttribute(Node, Name, V)) return {};
  return std::u16string(Trim(V));
}

std::u16string XmlNodeRaw(const _xmlNode* Node) { return Node ? XmlSerialize(Node) : u""; }

std::u16string XmlDateToDisplay(std::u16string_view S) {
  if (S.size() >= 10 && S[4] == u'-' && S[7] == u'-') {
    std::u16string R;
    R.reserve(10);
    R.append(S.substr(8, 2)).append(u".").append(S.substr(5, 2)).append(u".").append(S.substr(0, 4));
    return R;
  }
  return std::u16string(S);
}

std::u16string CollapseSpaces(std::u16string_view S) {
  std::u16string R;
  R.reserve(S.size());
  bool InRun = false;
  for (char16_t C : S) {
    bool White = C == u'\t' || C == u'\n' || C == u'\r' || C == u' ';
    if (White) {
      if (!InRun) R += u' ';
      InRun = true;
    } else {
      R += C;
      InRun = false;
    }
  }
  return R;
}

namespace {
std::u16string LowerAscii(std::u16string S) {
  for (char16_t& C : S) C = AsciiLower(C);
  return S;
}
} // namespace

TRunStyle XmlRunStyle(const _xmlNode* Element, TRunStyle Base) {
  TRunStyle R = Base;
  if (XmlLocalNameIs(Element, u"b") || XmlLocalNameIs(Element, u"strong"))
    R.Include(rsBold);
  else if (XmlLocalNameIs(Element, u"i") || XmlLocalNameIs(Element, u"em"))
    R.Include(rsItalic);
  else if (XmlLocalNameIs(Element, u"u"))
    R.Include(rsUnderline);
  std::u16string Style = XmlAttr(Element, u"style");
  if (!Style.empty()) {
    std::u16string S;
    S.reserve(Style.size());
    for (char16_t C : Style)
      if (C != u' ') S += AsciiLower(C);
    if (S.find(u"font-weight:bold") != std::u16string::npos) R.Include(rsBold);
    if (S.find(u"font-style:italic") != std::u16string::npos) R.Include(rsItalic);
    if (S.find(u"text-decoration:underline") != std::u16string::npos) R.Include(rsUnderline);
  }
  return R;
}

namespace {

// The list that li elements count in: the nearest enclosing ol or ul. Each list counts its
// own items, so a list nested in an item starts again at 1.
struct TListState {
  bool Ordered = false;
  std::int64_t Count = 0;
};

// What an item of List starts with: its number in an ol, a bullet in a ul.
std::u16string ListMarker(TListState& List) {
  ++List.Count;
  return List.Ordered ? WholeNumberText(List.Count) + u". " : std::u16string(u"\u2022 ");
}

void WalkRich(const _xmlNode* Node, TRunStyle Style, TRichBuilder& Builder, TListState* List) {
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C)) {
    int Type = XmlNodeType(C);
    if (Type == xntElement) {
      std::u16string N = LowerAscii(XmlLocalName(C));
      TRunStyle St = XmlRunStyle(C, Style);
      if (N == u"p" || N == u"div" || N == u"tr") {
        Builder.SoftBreak();
        WalkRich(C, St, Builder, List);
        Builder.EndPara();
      } else if (N == u"li") {
        // A paragraph like p; in a list it starts with the list's marker, so that items
        // neither run together nor lose their numbers.
        Builder.SoftBreak();
        if (List) Builder.AddText(ListMarker(*List), St);
        WalkRich(C, St, Builder, List);
        Builder.EndPara();
      } else if (N == u"ol" || N == u"ul") {
        TListState Inner{N == u"ol"};
        WalkRich(C, St, Builder, &Inner);
      } else if (N == u"br") {
        Builder.EndPara();
      } else if (N == u"td" || N == u"th") {
        WalkRich(C, St, Builder, List);
        Builder.AddText(u"\t", St);
      } else if (N == u"image" || N == u"img") {
        // pictures in XML texts are not shown
      } else {
        WalkRich(C, St, Builder, List);
      }
    } else if (Type == xntText || Type == xntCData) {
      std::u16string V;
      XmlAppendNodeValue(C, V);
      if (!Trim(V).empty() || V.find(u'\n') == std::u16string::npos)
        Builder.AddText(CollapseSpaces(V), Style);
    }
  }
}

} // namespace

void XmlWalkRich(const _xmlNode* Node, TRunStyle Style, TRichBuilder& Builder) {
  WalkRich(Node, Style, Builder, nullptr);
}

TRichParas XmlRich(const _xmlNode* Node) {
  TRichBuilder Builder;
  XmlWalkRich(Node, TRunStyle(), Builder);
  return Builder.Build();
}

// ---------------------------------------------------------------- loader

namespace {

std::u16string PadDigits(const std::u16string& S, std::int32_t Width) {
  if (S.empty() || Width <= static_cast<std::int64_t>(S.size())) return S;
  for (char16_t C : S)
    if (C < u'0' || C > u'9') return S;
  return std::u16string(static_cast<std::size_t>(Width) - S.size(), u'0') + S;
}

std::u16string JoinOZ(const std::u16string& A, const std::u16string& B) {
  if (A.empty()) return B;
  if (B.empty()) return A;
  std::u16string R;
  R.reserve(A.size() + 1 + B.size());
  R.append(A).append(1, u'.').append(B);
  return R;
}

using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

class TXmlLoader {
public:
  std::unique_ptr<TGaebDoc> Load(const std::u16string& FileName);

private:
  void ParseBody(_xmlNode* Node, const std::u16string& Prefix, std::int32_t Level,
                 TGaebItem* Parent, TItemList& List);
  void ParseItem(_xmlNode* Node, const std::u16string& Prefix, TGaebItem* Parent, TItemList& List);
  void ParseMarkupItem(_xmlNode* Node, const std::u16string& Prefix, TGaebItem* Parent,
                       TItemList& List);
  void ParseRemark(_xmlNode* Node, TGaebItem* Parent, TItemList& List);
  void ParsePerfDescr(_xmlNode* Node, TGaebItem* Parent, TItemList& List);
  std::int32_t LevelLen(std::int32_t Level) const;
  // The ordinal number of a position in the area numbered Prefix.
  std::u16string ItemNumber(const _xmlNode* Node, const std::u16string& Prefix) const;

  std::vector<std::int32_t> FLens;
  std::int32_t FItemLen = 0;
};

TGaebItem* NewItem(TGaebItemKind Kind, _xmlNode* Node, TGaebItem* Parent, TItemList& List) {
  List.push_back(std::make_unique<TGaebItem>(Kind));
  TGaebItem* Item = List.back().get();
  Item->Parent = Parent;
  Item->XmlSource = Node;
  return Item;
}

// The text elements of a Description. Some writers put OutlineText and DetailTxt
// straight into Description, without CompleteText around them.
struct TDescriptionTexts {
  _xmlNode* Outline = nullptr;
  _xmlNode* Detail = nullptr;
};

TDescriptionTexts FindTexts(_xmlNode* Description) {
  _xmlNode* D = XmlChild(Description, u"CompleteText");
  if (!D) D = Description;
  return {XmlChild(D, u"OutlineText"), XmlChild(D, u"DetailTxt")};
}

// The one-line short text of an OutlineText element. Some writers put flags such as
// <OutlTSA>No</OutlTSA> beside the text element; only OutlTxt is text, so it is read
// alone when it is there.
std::u16string OutlinePlainText(_xmlNode* Outline) {
  _xmlNode* OutlineText = XmlChild(Outline, u"OutlTxt");
  return ParasToPlainText(XmlRich(OutlineText ? OutlineText : Outline));
}

// Short and long text of a position or note.
void ReadTexts(_xmlNode* Node, TGaebItem& Item) {
  const TDescriptionTexts T = FindTexts(XmlChild(Node, u"Description"));
  Item.Kurztext = OutlinePlainText(T.Outline);
  Item.KurztextOrig = Item.Kurztext;
  Item.KurztextRaw = XmlNodeRaw(T.Outline);
  Item.Langtext = XmlRich(T.Detail);
  Item.LangtextRaw = XmlNodeRaw(T.Detail);
}

TRichPara PlainPara(std::u16string Text, TRunStyle Style = {}) {
  TRichPara P;
  P.Runs.push_back(MakeRun(Text, Style));
  return P;
}

// A Description that stands inside another text (a sub-description, an execution
// description), read as a position reads its own: the short text as one line, then
// the long text.
TRichParas DescriptionParas(_xmlNode* Description) {
  const TDescriptionTexts T = FindTexts(Description);
  TRichParas Paras;
  std::u16string Outline = OutlinePlainText(T.Outline);
  if (!Outline.empty()) Paras.push_back(PlainPara(std::move(Outline)));
  TRichParas Detail = XmlRich(T.Detail);
  Paras.insert(Paras.end(), std::make_move_iterator(Detail.begin()),
               std::make_move_iterator(Detail.end()));
  return Paras;
}

// The text of a plain element as one line: white space folded, trimmed.
std::u16string ChildLine(_xmlNode* Node, std::u16string_view Name) {
  return ParasToPlainText(XmlRich(XmlChild(Node, Name)));
}

// The sub-descriptions of a position (the parts of a composite work, each with its own
// text and quantity) follow its long text in file order, each as a block of its own.
void AppendSubDescriptions(_xmlNode* Node, TGaebItem& Item) {
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C)) {
    if (XmlNodeType(C) != xntElement || !XmlLocalNameIs(C, u"SubDescr")) continue;
    std::u16string Head = u"Unterbeschreibung";
    const std::u16string No = ChildLine(C, u"SubDNo");
    if (!No.empty()) Head += u" " + No;
    TRichParas Block{PlainPara(std::move(Head), TRunStyle{rsBold})};
    TRichParas Text = DescriptionParas(XmlChild(C, u"Description"));
    Block.insert(Block.end(), std::make_move_iterator(Text.begin()),
                 std::make_move_iterator(Text.end()));
    double Qty = 0;
    if (TryParseInvariantNumber(XmlChildText(C, u"Qty"), Qty) && Qty != 0) {
      std::u16string Line = u"Menge: " + FormatQuantity(Qty);
      const std::u16string QU = ChildLine(C, u"QU");
      if (!QU.empty()) Line += u" " + QU;
      Block.push_back(PlainPara(std::move(Line)));
    }
    AppendParas(Item.Langtext, Block);
  }
}

// An additional text with both a title (OutlineAddText) and a body (DetailAddText) gives
// the title in bold above the body, as the headings of GAEB 2000 files print. Many
// writers repeat the title as the body's first paragraph; it is then not printed twice.
TRichParas AddTextParas(_xmlNode* AddText) {
  _xmlNode* Detail = XmlChild(AddText, u"DetailAddText");
  if (!Detail) return XmlRich(AddText);
  TRichParas Body = XmlRich(Detail);
  TRichBuilder Builder;
  XmlWalkRich(XmlChild(AddText, u"OutlineAddText"), TRunStyle{rsBold}, Builder);
  TRichParas Title = Builder.Build();
  if (Title.empty() ||
      (!Body.empty() && ParasToPlainText({Body.front()}) == ParasToPlainText(Title)))
    return Body;
  Title.insert(Title.end(), std::make_move_iterator(Body.begin()),
               std::make_move_iterator(Body.end()));
  return Title;
}

// A number of the file, read or refused as ReadNumber says.
bool ReadXmlNumber(const TGaebItem* Owner, std::u16string_view What, const _xmlNode* Node,
                   std::u16string_view Name, double& V) {
  return ReadNumber(Owner, What, XmlChildText(Node, Name), TryParseInvariantNumber, V);
}

// What an area's or the bill's Totals take off the sum: a lump sum, a percentage and a fixed
// amount. The figures the file reckoned from them are not read: the program reckons its own.
void ReadTotals(const _xmlNode* Totals, const TGaebItem* Owner, TDiscount& D) {
  if (!Totals) return;
  ReadXmlNumber(Owner, u"Die Pauschalsumme", Totals, u"TotalLSUM", D.LumpSum);
  ReadXmlNumber(Owner, u"Der Nachlass in Prozent", Totals, u"DiscountPcnt", D.Pcnt);
  ReadXmlNumber(Owner, u"Der Nachlass", Totals, u"DiscountAmt", D.Amt);
}

// The members of a group of alternatives: the base (serial number empty or exactly "0") counts
// like any item, every other one is an alternative to it, labelled with its group and counted
// nowhere. Base is the label of a base, or empty for none.
void ReadAlternative(const _xmlNode* Node, std::u16string_view GroupName,
                     std::u16string_view SerNoName, std::u16string_view Base,
                     std::u16string_view Alternative, TGaebItem& Item) {
  if (!XmlChild(Node, GroupName)) return;
  const std::u16string Group = XmlChildText(Node, GroupName);
  const std::u16string SerNo = XmlChildText(Node, SerNoName);
  if (!SerNo.empty() && SerNo != u"0") {
    Item.PosLabel = std::u16string(Alternative) + u" (Gruppe " + Group + u")";
    Item.Excluded = true;
  } else if (!Base.empty()) {
    Item.PosLabel = std::u16string(Base) + u" (Gruppe " + Group + u")";
  }
}

// An item that "entfällt" is printed but counts nowhere; an item's discount is taken off
// quantity times unit price.
void ReadNotApplAndDiscount(const _xmlNode* Node, TGaebItem& Item) {
  if (SameTextAscii(XmlChildText(Node, u"NotAppl"), u"Yes")) {
    Item.NotAppl = true;
    Item.Excluded = true;
  }
  ReadXmlNumber(&Item, u"Der Nachlass in Prozent", Node, u"DiscountPcnt", Item.Discount.Pcnt);
}

// A file of another exchange phase (an invoice, say) holds no award and so no
// bill: an empty PDF would look like success, so the file is refused, naming
// its phase when one of the root's sections gives it.
[[noreturn]] void RefuseWithoutBill(const _xmlNode* Root) {
  // Phase codes are a few characters; anything longer is no code worth naming.
  constexpr std::size_t MaxPhaseLength = 8;
  std::u16string Phase;
  for (_xmlNode* C = XmlFirstChild(Root); C && Phase.empty(); C = XmlNextSibling(C))
    if (XmlNodeType(C) == xntElement) Phase = XmlChildText(C, u"DP");
  std::u16string Message = u"Die Datei enthält kein Leistungsverzeichnis";
  if (!Phase.empty() && Phase.size() <= MaxPhaseLength)
    Message += u" (Datenaustauschphase " + Phase + u")";
  throw Exception(Message + u".");
}

std::unique_ptr<TGaebDoc> TXmlLoader::Load(const std::u16string& FileName) {
  TFileIdentity Source;
  std::shared_ptr<TXmlDocument> Xml = TXmlDocument::LoadFromFile(FileName, &Source);
  _xmlNode* Root = Xml->DocumentElement();

  auto Doc = std::make_unique<TGaebDoc>();
  Doc->Source = Source;
  Doc->FileFormat = gfXml;
  Doc->XmlDoc = Xml;
  Doc->XmlNamespace = XmlNamespaceURI(Root);
  Doc->SourceFormat = u"GAEB DA XML";

  if (_xmlNode* G = XmlChild(Root, u"GAEBInfo")) {
    Doc->ProgSystem = XmlChildText(G, u"ProgSystem");
    std::u16string Version = XmlChildText(G, u"Version");
    if (!Version.empty()) Doc->SourceFormat += u" " + Version;
  }

  _xmlNode* P = XmlChild(Root, u"PrjInfo");
  Doc->PrjName = XmlChildText(P, u"NamePrj");
  Doc->PrjBez = XmlChildText(P, u"LblPrj");
  Doc->Waehrung = XmlChildText(P, u"Cur");

  _xmlNode* A = XmlChild(Root, u"Award");
  if (!A) RefuseWithoutBill(Root);
  Doc->DP = XmlChildText(A, u"DP");
  std::u16string AwardCur = XmlChildText(XmlChild(A, u"AwardInfo"), u"Cur");
  if (!AwardCur.empty()) Doc->Waehrung = AwardCur;

  _xmlNode* O = XmlChild(A, u"OWN");
  Doc->XmlOwnRaw = XmlNodeRaw(O);
  if (O) {
    Doc->VergNr = XmlChildText(O, u"AwardNo");
    if (_xmlNode* Ad = XmlChild(O, u"Address")) {
      std::vector<std::u16string> Lines;
      for (std::u16string_view Name : {u"Name1", u"Name2", u"Name3", u"Name4", u"Street"}) {
        std::u16string Line = XmlChildText(Ad, Name);
        if (!Line.empty()) Lines.push_back(std::move(Line));
      }
      std::u16string City =
          std::u16string(Trim(XmlChildText(Ad, u"PCode") + u" " + XmlChildText(Ad, u"City")));
      if (!City.empty()) Lines.push_back(std::move(City));
      Doc->AGAdresse = std::move(Lines);
    }
  }

  for (_xmlNode* C = XmlFirstChild(A); C; C = XmlNextSibling(C)) {
    if (XmlNodeType(C) != xntElement || !XmlLocalNameIs(C, u"AddText")) continue;
    Doc->XmlAddTextRaw += XmlNodeRaw(C);
    AppendParas(Doc->Vorbemerkungen, AddTextParas(C));
  }

  _xmlNode* B = XmlChild(A, u"BoQ");
  if (_xmlNode* BI = XmlChild(B, u"BoQInfo")) {
    Doc->LVName = XmlChildText(BI, u"Name");
    Doc->LVBez = XmlChildText(BI, u"LblBoQ");
    Doc->LVDatum = XmlDateToDisplay(XmlChildText(BI, u"Date"));
    for (_xmlNode* C = XmlFirstChild(BI); C; C = XmlNextSibling(C)) {
      if (XmlNodeType(C) != xntElement || !XmlLocalNameIs(C, u"BoQBkdn")) continue;
      std::u16string T = XmlChildText(C, u"Type");
      // Lengths are checked as they are read: every number is padded to them.
      if (SameTextAscii(T, u"BoQLevel"))
        FLens.push_back(LevelLength(XmlChildText(C, u"Length")));
      else if (SameTextAscii(T, u"Item"))
        FItemLen = LevelLength(XmlChildText(C, u"Length"));
    }
  }
  Doc->Lens = FLens;
  Doc->Lens.push_back(FItemLen);

  ReadTotals(XmlPath(B, {u"BoQInfo", u"Totals"}), nullptr, Doc->Discount);
  ParseBody(XmlChild(B, u"BoQBody"), u"", 0, nullptr, Doc->Items);
  return Doc;
}

std::int32_t TXmlLoader::LevelLen(std::int32_t Level) const {
  return Level >= 0 && static_cast<std::size_t>(Level) < FLens.size() ? FLens[Level] : 0;
}

std::u16string TXmlLoader::ItemNumber(const _xmlNode* Node, const std::u16string& Prefix) const {
  return JoinOZ(Prefix, PadDigits(XmlAttr(Node, u"RNoPart"), FItemLen)) + XmlAttr(Node, u"RNoIndex");
}

void TXmlLoader::ParseBody(_xmlNode* Node, const std::u16string& Prefix, std::int32_t Level,
                           TGaebItem* Parent, TItemList& List) {
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C)) {
    if (XmlNodeType(C) != xntElement) continue;
    if (XmlLocalNameIs(C, u"BoQCtgy")) {
      TGaebItem* Area = NewItem(gkBereich, C, Parent, List);
      Area->OZ = JoinOZ(Prefix, PadDigits(XmlAttr(C, u"RNoPart"), LevelLen(Level)));
      _xmlNode* Lbl = XmlChild(C, u"LblTx");
      Area->Kurztext = ParasToPlainText(XmlRich(Lbl));
      Area->KurztextOrig = Area->Kurztext;
      Area->KurztextRaw = XmlNodeRaw(Lbl);
      ReadTotals(XmlChild(C, u"Totals"), Area, Area->Discount);
      ReadAlternative(C, u"ALNBGroupNo", u"ALNBSerNo", u"", u"Wahlbereich", *Area);
      ParseBody(XmlChild(C, u"BoQBody"), Area->OZ, Level + 1, Area, Area->Children);
    } else if (XmlLocalNameIs(C, u"Remark")) {
      // Notes such as technical conditions also stand in the body itself,
      // outside any item list; they keep their place like any other note.
      ParseRemark(C, Parent, List);
    } else if (XmlLocalNameIs(C, u"PerfDescr")) {
      ParsePerfDescr(C, Parent, List);
    } else if (XmlLocalNameIs(C, u"Itemlist")) {
      for (_xmlNode* I = XmlFirstChild(C); I; I = XmlNextSibling(I)) {
        if (XmlNodeType(I) != xntElement) continue;
        if (XmlLocalNameIs(I, u"Item"))
          ParseItem(I, Prefix, Parent, List);
        else if (XmlLocalNameIs(I, u"MarkupItem"))
          ParseMarkupItem(I, Prefix, Parent, List);
        else if (XmlLocalNameIs(I, u"Remark"))
          ParseRemark(I, Parent, List);
        else if (XmlLocalNameIs(I, u"PerfDescr"))
          ParsePerfDescr(I, Parent, List);
      }
    }
  }
}

void TXmlLoader::ParseItem(_xmlNode* Node, const std::u16string& Prefix, TGaebItem* Parent,
                           TItemList& List) {
  TGaebItem* Item = NewItem(gkPosition, Node, Parent, List);
  Item->OZ = ItemNumber(Node, Prefix);
  Item->HasMenge = ReadXmlNumber(Item, u"Die Menge", Node, u"Qty", Item->Menge);
  Item->ME = XmlChildText(Node, u"QU");
  Item->HasEP = ReadXmlNumber(Item, u"Der Einheitspreis", Node, u"UP", Item->EP);
  Item->HasGP = ReadXmlNumber(Item, u"Der Gesamtbetrag", Node, u"IT", Item->GP);
  ReadNotApplAndDiscount(Node, *Item);

  Item->BedarfRaw = XmlChildText(Node, u"Provis");
  if (SameTextAscii(Item->BedarfRaw, u"WithoutTotal")) {
    Item->Bedarf = u"Bedarfsposition ohne GB";
    Item->Excluded = true;
  } else if (SameTextAscii(Item->BedarfRaw, u"WithTotal")) {
    Item->Bedarf = u"Bedarfsposition mit GB";
  }
  ReadAlternative(Node, u"ALNGroupNo", u"ALNSerNo", u"Grundposition", u"Wahlposition", *Item);
  ReadTexts(Node, *Item);
  AppendSubDescriptions(Node, *Item);
}

// A surcharge item stands in the list as a position of its own: its amount is the one the
// file states, else its percentage of the amount it is taken on.
void TXmlLoader::ParseMarkupItem(_xmlNode* Node, const std::u16string& Prefix, TGaebItem* Parent,
                                 TItemList& List) {
  TGaebItem* Item = NewItem(gkPosition, Node, Parent, List);
  Item->OZ = ItemNumber(Node, Prefix);
  Item->HasMarkup = ReadXmlNumber(Item, u"Der Zuschlag in Prozent", Node, u"Markup", Item->Markup);
  Item->HasITMarkup =
      ReadXmlNumber(Item, u"Die Bezugssumme des Zuschlags", Node, u"ITMarkup", Item->ITMarkup);
  Item->HasGP = ReadXmlNumber(Item, u"Der Gesamtbetrag", Node, u"IT", Item->GP);
  ReadTexts(Node, *Item);
}

void TXmlLoader::ParseRemark(_xmlNode* Node, TGaebItem* Parent, TItemList& List) {
  TGaebItem* Item = NewItem(gkHinweis, Node, Parent, List);
  ReadTexts(Node, *Item);
}

// An execution description: how the work of the positions around it is carried out,
// under a number they refer to. It stands as a note where the file has it, titled with
// its number and label.
void TXmlLoader::ParsePerfDescr(_xmlNode* Node, TGaebItem* Parent, TItemList& List) {
  TGaebItem* Note = NewItem(gkHinweis, Node, Parent, List);
  Note->Kurztext = u"Ausführungsbeschreibung";
  for (std::u16string_view Name : {u"PerfNo", u"PerfLbl"}) {
    const std::u16string Part = ChildLine(Node, Name);
    if (!Part.empty()) Note->Kurztext += u" " + Part;
  }
  Note->KurztextOrig = Note->Kurztext;
  for (_xmlNode* C = XmlFirstChild(Node); C; C = XmlNextSibling(C))
    if (XmlNodeType(C) == xntElement && XmlLocalNameIs(C, u"Description"))
      AppendParas(Note->Langtext, DescriptionParas(C));
}

} // namespace

std::unique_ptr<TGaebDoc> LoadDaXmlFile(const std::u16string& FileName) {
  TXmlLoader Loader;
  std::unique_ptr<TGaebDoc> Doc = Loader.Load(FileName);
  CheckAmounts(*Doc);
  return Doc;
}

} // namespace quendal
