// Text flow: plain texts and rich paragraphs become layout lines. Words wrap at the width,
// tabs jump to stops every 36 points, a line or paragraph separator starts a new line,
// neighbouring pieces of one style merge into one segment, words wider than the line are cut
// by characters, and pictures get a line of their own, scaled to the width and to three
// quarters of a page. Texts are wrapped as printed (pdf/PrintedForm), with control characters
// as blanks.

#include <algorithm>
#include <cmath>

#include "pdf/PrintedForm.h"
#include "report/GaebPdfReport.h"

namespace quendal {

namespace {

inline constexpr float TabStep = 36;
inline constexpr float PointsPerPixel = 0.75f;

bool IsBlankedControl(char16_t C) { return IsControlChar(C) && C != u'\t'; }

// A run's text as the flow prints it: printable (in composed form, so that a letter and its
// mark are one character when they are measured, cut and drawn, and a character beyond the
// plane one "?" that is never cut in two); and with every control character but the tab as a
// blank, which then also parts words, since the fonts have no glyph for it. Text itself when
// it is so already, else the printed form, kept in Buf.
std::u16string_view FlowText(std::u16string_view Text, std::u16string& Buf) {
  const std::u16string_view T = PrintableView(Text, Buf);
  if (std::none_of(T.begin(), T.end(), IsBlankedControl)) return T;
  if (T.data() != Buf.data()) Buf.assign(T);
  std::replace_if(Buf.begin(), Buf.end(), IsBlankedControl, u' ');
  return Buf;
}

// The state of one wrap: the line being built and where the text stands on it.
struct TLineBuilder {
  float Size = 0;
  std::vector<TSeg> Segs;
  std::u16string* OZ = nullptr;
  TLines* Lines = nullptr;
  float X = 0;
  bool Joinable = false;
  float Indent = 0;
  float MaxW = 0;
  bool Wrapped = false;
  // The end of the last segment's text is still a piece of the run being wrapped: while
  // word and blanks follow each other there, only the piece's end moves, and the piece is
  // copied into the segment once (Settle) instead of word by word.
  const char16_t* PieceBegin = nullptr;
  const char16_t* PieceEnd = nullptr;

  void Settle() {
    if (PieceBegin != nullptr) Segs.back().Text.append(PieceBegin, PieceEnd);
    PieceBegin = PieceEnd = nullptr;
  }

  void AddSeg(std::u16string_view Text, TRunStyle Style, float W) {
    if (Joinable && !Segs.empty() && Segs.back().Style == Style) {
      if (PieceEnd != Text.data()) {
        Settle();
        PieceBegin = Text.data();
      }
    } else {
      Settle();
      Segs.push_back(TSeg{std::u16string(), Style, Indent + X});
      PieceBegin = Text.data();
    }
    PieceEnd = Text.data() + Text.size();
    X += W;
    Joinable = true;
  }

  void FlushLine() {
    Settle();
    TLL& L = Lines->emplace_back();
    L.Kind = lkText;
    L.Size = Size;
    L.H = static_cast<float>(LineFactor * Size);
    L.Segs = std::move(Segs);
    L.OZ = std::move(*OZ);
    OZ->clear();
    Segs.clear();
    X = 0;
    Joinable = false;
  }

  void Break() {
    FlushLine();
    Wrapped = true;
  }

  void AddWord(std::u16string_view Word, TRunStyle Style, TPdfFont Font) {
    const float W = TPdfDocument::TextWidth(Word, Font, Size);
    if (X > 0 && X + W > MaxW) Break();
    if (W <= MaxW) {
      AddSeg(Word, Style, W);
      return;
    }
    // Wider than the whole line: cut by characters, each piece filling its line. The width of
    // the piece is kept as a sum of font units, which gives exactly what measuring the piece
    // would, without measuring every prefix anew.
    std::size_t Start = 0;
    std::int64_t Units = 0;
    auto Width = [&](std::int64_t U) {
      return static_cast<float>(static_cast<double>(U) * static_cast<double>(Size) / 1000.0);
    };
    for (std::size_t I = 0; I < Word.size(); ++I) {
      const auto CharUnits =
          static_cast<std::int64_t>(TPdfDocument::TextWidth(Word.substr(I, 1), Font, 1000));
      if (I > Start && X + Width(Units + CharUnits) > MaxW) {
        AddSeg(Word.substr(Start, I - Start), Style, Width(Units));
        Break();
        Start = I;
        Units = 0;
      }
      Units += CharUnits;
    }
    if (Start < Word.size()) AddSeg(Word.substr(Start), Style, Width(Units));
  }
};

} // namespace

void TReport::WrapRuns(std::span<const TRun> Runs, TLines& Lines, std::u16string& OZ,
                       float Indent, float MaxW, float Size) {
  TLineBuilder B;
  B.Size = Size;
  B.Indent = Indent;
  B.MaxW = MaxW;
  B.Lines = &Lines;
  B.OZ = &OZ;
  for (const TRun& Run : Runs) {
    const TRunStyle S = Run.Style;
    const TPdfFont Font = FontOf(S);
    std::u16string Printed;
    const std::u16string_view T = FlowText(Run.Text, Printed);
    std::size_t I = 0;
    while (I < T.size()) {
      const char16_t C = T[I];
      if (C == u'\t') {
        ++I;
        const float Stop = (std::floor(B.X / TabStep) + 1) * TabStep;
        if (Stop > B.MaxW) {
          B.Break();  // the tab is used up; the text goes on at the left edge
        } else {
          B.X = Stop;
          B.Joinable = false;
        }
      } else if (IsLineSeparator(C)) {
        ++I;
        // The text goes on at the left edge, and like a paragraph's, blanks before its first
        // word indent it.
        B.FlushLine();
        B.Wrapped = false;
      } else if (C == u' ') {
        std::size_t E = I;
        while (E < T.size() && T[E] == u' ') ++E;
        const std::u16string_view Blanks = T.substr(I, E - I);
        I = E;
        if (B.X == 0 && B.Wrapped) continue;  // no blanks at the start of a continuation line
        const float W = TPdfDocument::TextWidth(Blanks, Font, Size);
        if (B.X + W > B.MaxW) continue;  // blanks never break a line nor pass the edge
        if (B.Segs.empty()) {
          B.X += W;  // blanks before a paragraph's first word indent it
          B.Joinable = false;
        } else {
          B.AddSeg(Blanks, S, W);
        }
      } else {
        std::size_t E = I;
        while (E < T.size() && T[E] != u' ' && T[E] != u'\t' && !IsLineSeparator(T[E])) ++E;
        B.AddWord(T.substr(I, E - I), S, Font);
        I = E;
      }
    }
    B.Settle();  // the line keeps its own copy of the run's last piece
  }
  B.FlushLine();
}

void TReport::LayoutText(std::u16string_view Text, TRunStyle Style, TLines& Lines,
                         std::u16string& OZ, float Indent, float MaxW, float Size) {
  const TRun Run = MakeRun(std::u16string(Text), Style);
  WrapRuns(std::span<const TRun>(&Run, 1), Lines, OZ, Indent, MaxW, Size);
}

void TReport::LayoutParas(std::span<const TRichPara> Paras, TLines& Lines, std::u16string& OZ,
                          float Indent, float MaxW, float Size) {
  for (const TRichPara& P : Paras) {
    if (!P.IsImage()) {
      WrapRuns(P.Runs, Lines, OZ, Indent, MaxW, Size);
      continue;
    }
    std::int32_t PxW = 0, PxH = 0;
    const std::int32_t Idx = Pdf->AddImage(P.ImgKind, P.ImgData, PxW, PxH);
    if (Idx < 0) {
      const std::size_t First = Lines.size();
      LayoutText(PicturePlaceholder, TRunStyle{rsItalic}, Lines, OZ, Indent, MaxW, Size);
      Lines[First].LostPicture = true;
      continue;
    }
    float W = P.ImgW, H = P.ImgH;
    if (!(W > 0) || !(H > 0)) {
      // One size missing says nothing about the proportions: take both from the pixels.
      W = PointsPerPixel * static_cast<float>(PxW);
      H = PointsPerPixel * static_cast<float>(PxH);
    }
    if (W > MaxW) {
      H = H * MaxW / W;
      W = MaxW;
    }
    if (H > geo::MaxPictureH) {
      W = W * geo::MaxPictureH / H;
      H = geo::MaxPictureH;
    }
    TLL& L = Lines.emplace_back();
    L.Kind = lkImage;
    L.Img = Idx;
    L.ImgX = Indent;
    L.ImgW = W;
    L.ImgH = H;
    L.H = H + 6;
    L.Size = Size;
    L.OZ = std::move(OZ);
    OZ.clear();
  }
}

} // namespace quendal
