#pragma once
// Helpers of the report tests: small bills built in code, a whole report run into a temporary
// file, and the drawing operations of a page read back from its content stream, with y
// measured from the top of the page as the report places things.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestAccess.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/Compose.h"
#include "pdf/PrintedForm.h"
#include "pdf/PdfTestUtil.h"

namespace quendal::test {

// ---------------------------------------------------------------- bills in code

inline TGaebItem& AddItem(TItemList& List, TGaebItem* Parent, TGaebItemKind Kind,
                          std::u16string OZ, std::u16string Kurztext) {
  auto Item = std::make_unique<TGaebItem>(Kind);
  Item->Parent = Parent;
  Item->OZ = std::move(OZ);
  Item->Kurztext = std::move(Kurztext);
  List.push_back(std::move(Item));
  return *List.back();
}
inline TGaebItem& Add(TGaebDoc& Doc, TGaebItemKind Kind, std::u16string OZ, std::u16string Text) {
  return AddItem(Doc.Items, nullptr, Kind, std::move(OZ), std::move(Text));
}
inline TGaebItem& Add(TGaebItem& Parent, TGaebItemKind Kind, std::u16string OZ,
                      std::u16string Text) {
  return AddItem(Parent.Children, &Parent, Kind, std::move(OZ), std::move(Text));
}

// A position with a quantity and, when Price is not negative, a unit price.
inline TGaebItem& SetQty(TGaebItem& Pos, double Menge, std::u16string ME, double Price = -1) {
  Pos.Menge = Menge;
  Pos.HasMenge = true;
  Pos.ME = std::move(ME);
  if (Price >= 0) {
    Pos.EP = Price;
    Pos.HasEP = true;
  }
  return Pos;
}

// Plain paragraphs, one per text.
inline TRichParas Paras(std::initializer_list<std::u16string> Texts) {
  TRichParas R;
  for (const auto& T : Texts) R.push_back(TRichPara{{MakeRun(T, TRunStyle{})}, ikNone, {}, 0, 0});
  return R;
}

// ---------------------------------------------------------------- running a report

// Runs the whole report into a file of the folder; the report keeps its document for a look.
inline std::filesystem::path Execute(TReport& R, const TTempDir& T,
                                     const std::string& Name = "report.pdf") {
  const auto P = T / Name;
  R.Execute(Utf8ToUtf16(P.string()));
  return P;
}

// A calculation script as its field carries it: run in a function of its own.
inline std::u16string FieldCalc(const std::u16string& Script) {
  return u"(function(){" + Script + u"}).call(this);";
}

// A text as the PDF shows it, in UTF-8: in its printed form (pdf/PrintedForm), where a
// character that has no form in the code page and prints as "?" shows as Unprintable.
inline std::string Printed(std::u16string_view S, char16_t Unprintable = u'?') {
  const std::u16string T = Composed(S);
  std::u16string R;
  for (std::size_t I = 0; I < T.size(); ++I) {
    const char16_t C = T[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < T.size() && T[I + 1] >= 0xDC00 && T[I + 1] < 0xE000) {
      R += Unprintable;  // beyond the plane
      ++I;
      continue;
    }
    const std::string_view Bytes = PrintedBytes(C);
    std::string_view Base;
    if (Bytes == "?" && C != u'?' && !BaseForm(C, Base)) {
      R += Unprintable;
    } else {
      for (char B : Bytes) R += Cp1252ByteToChar(static_cast<std::uint8_t>(B));
    }
  }
  return Utf16ToUtf8(R);
}

// The words of a PDF's text (as a reader finds it) that hold a "?" the bill does not hold
// there: a sign printed as "?". Each such word must be a piece of a word of the bill's own
// texts that holds a literal "?" (a piece, since a line may cut a long word).
inline std::vector<std::string> StrayQuestionMarks(const TGaebDoc& Doc, const std::string& PdfText) {
  std::u16string All;
  auto Add = [&](std::u16string_view S) {
    All += S;
    All += u' ';
  };
  for (const std::u16string* S : {&Doc.PrjName, &Doc.PrjBez, &Doc.LVName, &Doc.LVBez, &Doc.LVDatum,
                                  &Doc.VergNr, &Doc.Waehrung, &Doc.ProgSystem, &Doc.SourceFormat,
                                  &Doc.DP})
    Add(*S);
  for (const std::u16string& A : Doc.AGAdresse) Add(A);
  for (const TRichPara& P : Doc.Vorbemerkungen) Add(P.PlainText());
  auto Walk = [&](const TItemList& Items, const auto& Self) -> void {
    for (const auto& I : Items) {
      for (const std::u16string* S : {&I->OZ, &I->Kurztext, &I->ME, &I->Bedarf, &I->PosLabel})
        Add(*S);
      for (const TRichPara& P : I->Langtext) Add(P.PlainText());
      Self(I->Children, Self);
    }
  };
  Walk(Doc.Items, Walk);
  // The bill's words with a literal "?", as printed; a sign without a form of its own is
  // marked apart, so that it never passes for one.
  auto Words = [](const std::string& S) {
    std::vector<std::string> R;
    std::size_t I = 0;
    while (I < S.size()) {
      while (I < S.size() && static_cast<unsigned char>(S[I]) <= ' ') ++I;
      std::size_t E = I;
      while (E < S.size() && static_cast<unsigned char>(S[E]) > ' ') ++E;
      if (E > I) R.push_back(S.substr(I, E - I));
      I = E;
    }
    return R;
  };
  std::vector<std::string> Asked;
  for (std::string& W : Words(Printed(All, u'\uFFFD')))
    if (W.find('?') != std::string::npos) Asked.push_back(std::move(W));
  std::vector<std::string> Stray;
  for (const std::string& W : Words(PdfText)) {
    if (W.find('?') == std::string::npos) continue;
    const bool Held = std::any_of(Asked.begin(), Asked.end(), [&](const std::string& A) {
      return W == "?" ? A == "?" : A.find(W) != std::string::npos;
    });
    if (!Held) Stray.push_back(W);
  }
  return Stray;
}

// ---------------------------------------------------------------- drawing operations

struct TOp {
  enum TKind { Text, Rule, Rect, Image } Kind = Text;
  std::string Str;  // Text: the text, UTF-8
  int Font = 0;     // Text: 1 regular, 2 bold, 3 italic, 4 bold italic
  float Size = 0;
  float X = 0, Y = 0;    // Text: start of the baseline; Rule: first end; Rect, Image: top left
  float X2 = 0, Y2 = 0;  // Rule: second end
  float W = 0, H = 0;    // Rule: line width; Rect, Image: size
  float Gray = 0;
};

namespace detail {

inline std::vector<std::string> Words(const std::string& Line) {
  std::vector<std::string> R;
  std::size_t I = 0;
  while (I < Line.size()) {
    while (I < Line.size() && Line[I] == ' ') ++I;
    std::size_t E = I;
    while (E < Line.size() && Line[E] != ' ') ++E;
    if (E > I) R.push_back(Line.substr(I, E - I));
    I = E;
  }
  return R;
}

inline float Num(const std::string& S) { return std::strtof(S.c_str(), nullptr); }

// The body of a PDF literal string back to text.
inline std::string Unescape(std::string_view S) {
  std::u16string R;
  for (std::size_t I = 0; I < S.size(); ++I) {
    unsigned char B = static_cast<unsigned char>(S[I]);
    if (B == '\\' && I + 1 < S.size()) {
      const char N = S[++I];
      if (N >= '0' && N <= '7' && I + 2 < S.size()) {
        B = static_cast<unsigned char>((N - '0') * 64 + (S[I + 1] - '0') * 8 + (S[I + 2] - '0'));
        I += 2;
      } else {
        B = static_cast<unsigned char>(N);
      }
    }
    R += Cp1252ByteToChar(B);
  }
  return Utf16ToUtf8(R);
}

} // namespace detail

// Every text, rule, filled rectangle and picture drawn on one page, in drawing order.
inline std::vector<TOp> PageOps(const TPdfDocument& Pdf, std::int32_t Page) {
  const float PH = Pdf.PageHeight;
  std::vector<TOp> Ops;
  float Fill = 0;
  std::size_t Pos = 0;
  const std::string& C = Pdf.Page(Page).Content;
  while (Pos < C.size()) {
    std::size_t End = C.find('\n', Pos);
    if (End == std::string::npos) End = C.size();
    const std::string Line = C.substr(Pos, End - Pos);
    Pos = End + 1;
    const auto W = detail::Words(Line);
    if (W.size() == 2 && W[1] == "g") {
      Fill = detail::Num(W[0]);
    } else if (Line.rfind("BT ", 0) == 0) {
      const std::size_t Open = Line.find(" Td (");
      const auto Head = detail::Words(Line.substr(0, Open));  // BT /Fn S Tf X Y
      TOp Op;
      Op.Font = std::atoi(Head[1].c_str() + 2);
      Op.Size = detail::Num(Head[2]);
      Op.X = detail::Num(Head[4]);
      Op.Y = PH - detail::Num(Head[5]);
      const std::size_t Tail = std::string_view(") Tj ET").size();
      Op.Str =
          detail::Unescape(std::string_view(Line).substr(Open + 5, Line.size() - Open - 5 - Tail));
      Op.Gray = Fill;
      Ops.push_back(Op);
    } else if (W.size() == 13 && W[1] == "G" && W[9] == "l") {  // g G w w x y m x y l S 0 G
      TOp Op;
      Op.Kind = TOp::Rule;
      Op.Gray = detail::Num(W[0]);
      Op.W = detail::Num(W[2]);
      Op.X = detail::Num(W[4]);
      Op.Y = PH - detail::Num(W[5]);
      Op.X2 = detail::Num(W[7]);
      Op.Y2 = PH - detail::Num(W[8]);
      Ops.push_back(Op);
    } else if (W.size() == 10 && W[6] == "re") {  // g g x y w h re f 0 g
      TOp Op;
      Op.Kind = TOp::Rect;
      Op.Gray = detail::Num(W[0]);
      Op.X = detail::Num(W[2]);
      Op.W = detail::Num(W[4]);
      Op.H = detail::Num(W[5]);
      Op.Y = PH - detail::Num(W[3]) - Op.H;
      Ops.push_back(Op);
    } else if (W.size() >= 8 && W[0] == "q" && W[6] == "cm") {  // q w 0 0 h x y cm /Im Do Q
      TOp Op;
      Op.Kind = TOp::Image;
      Op.W = detail::Num(W[1]);
      Op.H = detail::Num(W[4]);
      Op.X = detail::Num(W[5]);
      Op.Y = PH - detail::Num(W[6]) - Op.H;
      Ops.push_back(Op);
    }
  }
  return Ops;
}

// The operations below the page header (y beyond the caption rule), where content goes.
inline std::vector<TOp> BodyOps(const TPdfDocument& Pdf, std::int32_t Page) {
  std::vector<TOp> R;
  for (const TOp& Op : PageOps(Pdf, Page))
    if (Op.Y > 70 && Op.Y < 795) R.push_back(Op);
  return R;
}

// The first text operation with exactly this text, or null.
inline const TOp* FindText(const std::vector<TOp>& Ops, const std::string& Text) {
  for (const TOp& Op : Ops)
    if (Op.Kind == TOp::Text && Op.Str == Text) return &Op;
  return nullptr;
}

inline bool Near(float A, float B) { return std::abs(A - B) < 0.01f; }

// The rules of the list that run from X1 to X2 at height Y (to a hundredth of a point).
inline std::vector<TOp> RulesAt(const std::vector<TOp>& Ops, float X1, float X2, float Y) {
  std::vector<TOp> R;
  for (const TOp& Op : Ops)
    if (Op.Kind == TOp::Rule && Near(Op.X, X1) && Near(Op.X2, X2) && Near(Op.Y, Y) &&
        Near(Op.Y2, Y))
      R.push_back(Op);
  return R;
}

// The content of every page of a document, read once.
class TDrawn {
public:
  explicit TDrawn(const TPdfDocument& Pdf) {
    for (std::int32_t I = 0; I < Pdf.PageCount(); ++I) Pages.push_back(BodyOps(Pdf, I));
  }
  // The page of the first text with exactly this text from page From on, or -1.
  std::int32_t PageOf(const std::string& Text, std::int32_t From = 0) const {
    for (std::int32_t I = From; I < static_cast<std::int32_t>(Pages.size()); ++I)
      if (FindText(Pages[static_cast<std::size_t>(I)], Text)) return I;
    return -1;
  }
  // The first text with exactly this text from page From on; fails the test when there is none.
  const TOp& Text(const std::string& Text, std::int32_t From = 0) const {
    const std::int32_t P = PageOf(Text, From);
    if (P < 0) {
      ADD_FAILURE() << "not drawn: " << Text;
      static const TOp None;
      return None;
    }
    return *FindText(Pages[static_cast<std::size_t>(P)], Text);
  }
  // A text on this page whose baseline is B, or null.
  const TOp* TextOn(std::int32_t Page, float B, const std::string& Text) const {
    for (const TOp& Op : Pages.at(static_cast<std::size_t>(Page)))
      if (Op.Kind == TOp::Text && Op.Str == Text && Near(Op.Y, B)) return &Op;
    return nullptr;
  }
  std::vector<TOp> Rules(std::int32_t Page, float X1, float X2, float Y) const {
    return RulesAt(Pages.at(static_cast<std::size_t>(Page)), X1, X2, Y);
  }
  // Every operation of every page.
  std::vector<TOp> All() const {
    std::vector<TOp> R;
    for (const auto& P : Pages) R.insert(R.end(), P.begin(), P.end());
    return R;
  }

  std::vector<std::vector<TOp>> Pages;
};

// The right end of a text operation.
inline float RightOf(const TOp& Op) {
  return Op.X + TPdfDocument::TextWidth(Utf8ToUtf16(Op.Str), static_cast<TPdfFont>(Op.Font - 1),
                                        Op.Size);
}

// ---------------------------------------------------------------- words drawn over each other

// A word's box on a page: x from its start to its end, y from its top to its bottom.
struct TWordBox {
  std::string Text;
  float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  std::size_t Group = 0;  // words of one group stand side by side by construction
};

// Pairs of boxes of different groups that overlap by more than a hundredth of a point, each
// as "a | b".
inline std::vector<std::string> OverlappingBoxes(std::vector<TWordBox> Boxes) {
  std::sort(Boxes.begin(), Boxes.end(), [](const auto& A, const auto& B) { return A.X0 < B.X0; });
  std::vector<std::string> R;
  constexpr float Eps = 0.01f;
  for (std::size_t I = 0; I < Boxes.size(); ++I)
    for (std::size_t J = I + 1; J < Boxes.size() && Boxes[J].X0 < Boxes[I].X1 - Eps; ++J) {
      const TWordBox &A = Boxes[I], &B = Boxes[J];
      if (A.Group != B.Group && std::min(A.Y1, B.Y1) - std::max(A.Y0, B.Y0) > Eps &&
          std::min(A.X1, B.X1) - std::max(A.X0, B.X0) > Eps)
        R.push_back(A.Text + " | " + B.Text);
    }
  return R;
}

// The words of every text the document draws on a page, measured in their font from the
// page content itself: a reader merges glyphs drawn over each other into one word, so only
// the drawing operations tell two overlapping words apart.
inline std::vector<TWordBox> DrawnWords(const TPdfDocument& Pdf, std::int32_t Page) {
  std::vector<TWordBox> R;
  std::size_t Group = 0;
  for (const TOp& Op : PageOps(Pdf, Page)) {
    if (Op.Kind != TOp::Text) continue;
    ++Group;
    const std::u16string S = Utf8ToUtf16(Op.Str);
    const auto Font = static_cast<TPdfFont>(Op.Font - 1);
    std::size_t I = 0;
    while (I < S.size()) {
      while (I < S.size() && S[I] == u' ') ++I;
      std::size_t E = I;
      while (E < S.size() && S[E] != u' ') ++E;
      if (E > I) {
        const float X0 = Op.X + TPdfDocument::TextWidth(S.substr(0, I), Font, Op.Size);
        const float X1 = Op.X + TPdfDocument::TextWidth(S.substr(0, E), Font, Op.Size);
        // The fonts' ascent and descent.
        R.push_back({Utf16ToUtf8(S.substr(I, E - I)), X0, Op.Y - 0.718f * Op.Size, X1,
                     Op.Y + 0.207f * Op.Size, Group});
      }
      I = E;
    }
  }
  return R;
}

// The words of every page of the file as pdftotext -bbox-layout finds them, one list a page.
inline std::vector<std::vector<TWordBox>> ReaderWords(const std::string& BboxLayout) {
  std::vector<std::vector<TWordBox>> Pages;
  std::size_t Pos = 0, Group = 0;
  while ((Pos = BboxLayout.find('<', Pos)) != std::string::npos) {
    if (BboxLayout.compare(Pos, 6, "<page ") == 0) Pages.emplace_back();
    if (BboxLayout.compare(Pos, 12, "<word xMin=\"") == 0 && !Pages.empty()) {
      TWordBox W;
      char Buf[512] = {};
      std::sscanf(BboxLayout.c_str() + Pos,
                  "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\">%511[^<]", &W.X0, &W.Y0,
                  &W.X1, &W.Y1, Buf);
      W.Text = Buf;
      W.Group = ++Group;
      Pages.back().push_back(W);
    }
    ++Pos;
  }
  return Pages;
}

// ---------------------------------------------------------------- the file read back

inline std::string PdfToText(const std::filesystem::path& File, const std::string& Options = "") {
  std::string Out;
  EXPECT_EQ(RunCommand("pdftotext " + Options + " " + Quote(File) + " -", Out, false), 0);
  return Out;
}

// Words of the file that lie outside the printable area: right of x 550 or left of x 45, or
// in the foot of the page between the content bottom (789.89) and the footer line, which
// begins below the footer rule (801.89). Each as "text (xMin yMin xMax yMax)".
inline std::vector<std::string> WordsOutsideFrame(const std::filesystem::path& File) {
  std::vector<std::string> Bad;
  const std::string Html = PdfToText(File, "-bbox");
  std::size_t Pos = 0;
  while ((Pos = Html.find("<word xMin=\"", Pos)) != std::string::npos) {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    char Buf[256] = {};
    std::sscanf(Html.c_str() + Pos, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]",
                &X0, &Y0, &X1, &Y1, Buf);
    Pos += 12;
    const bool Footer = Y0 >= 801.89;
    if (X1 > 550.5 || X0 < 44.5 || (!Footer && Y1 > 790.4))
      Bad.push_back(std::string(Buf) + " (" + std::to_string(X0) + " " + std::to_string(Y0) + " " +
                    std::to_string(X1) + " " + std::to_string(Y1) + ")");
  }
  return Bad;
}

} // namespace quendal::test
