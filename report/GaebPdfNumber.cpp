// Ordinal numbers too wide for their column. A number is how a bidder finds a position, so
// it is never cut short nor drawn over its text: one that does not end in front of the text
// column stands whole on lines of its own, at its usual place and in its usual font.

#include <algorithm>

#include "report/GaebPdfReport.h"

namespace quendal {

using namespace geo;

namespace {

// Room kept between the end of an ordinal number and the text beside it.
inline constexpr float NumberGap = 2;

} // namespace

bool NumberFits(std::u16string_view OZ, TPdfFont Font, float Size, float X, float TextX) {
  return X + TPdfDocument::TextWidth(OZ, Font, Size) <= TextX - NumberGap;
}

std::vector<std::u16string> NumberPieces(std::u16string_view OZ, TPdfFont Font, float Size,
                                         float MaxW) {
  // Widths are kept as sums of font units, so a number of any length is cut in one pass.
  auto Width = [&](std::int64_t Units) {
    return static_cast<float>(static_cast<double>(Units) * static_cast<double>(Size) / 1000.0);
  };
  std::vector<std::u16string> Pieces;
  std::size_t Start = 0, AfterDot = 0;
  std::int64_t Units = 0, UnitsAfterDot = 0;
  for (std::size_t I = 0; I < OZ.size(); ++I) {
    const auto CharUnits =
        static_cast<std::int64_t>(TPdfDocument::TextWidth(OZ.substr(I, 1), Font, 1000));
    if (I > Start && Width(Units + CharUnits) > MaxW) {
      // Cut after the last "." of the piece, or else right here.
      const std::size_t Cut = AfterDot > Start ? AfterDot : I;
      Pieces.emplace_back(OZ.substr(Start, Cut - Start));
      Units = Cut == I ? 0 : UnitsAfterDot;
      Start = Cut;
      AfterDot = Start;
      UnitsAfterDot = Units;
    }
    Units += CharUnits;
    UnitsAfterDot += CharUnits;
    if (OZ[I] == u'.') {
      AfterDot = I + 1;
      UnitsAfterDot = 0;
    }
  }
  if (Start < OZ.size()) Pieces.emplace_back(OZ.substr(Start));
  return Pieces;
}

void SetWideNumberApart(TLines& Lines) {
  const auto It = std::find_if(Lines.begin(), Lines.end(), [](const TLL& L) { return !L.OZ.empty(); });
  if (It == Lines.end()) return;
  // Text and heading lines draw the number in their own size, the others in 9 points.
  const bool Head = It->Kind == lkHead;
  const float Size = (It->Kind == lkText || Head) ? It->Size : 9;
  if (NumberFits(It->OZ, pfBold, Size, MarginLeft, TextLeft)) return;
  TLines Apart;
  for (std::u16string& Piece : NumberPieces(It->OZ, pfBold, Size, MarginRight - MarginLeft)) {
    TLL& N = Apart.emplace_back();
    N.Kind = Head ? lkHead : lkText;
    N.Size = Size;
    N.H = Head ? It->H : static_cast<float>(LineFactor * Size);
    N.OZ = std::move(Piece);
    N.NumberOnly = true;
  }
  It->OZ.clear();
  Lines.insert(It, std::make_move_iterator(Apart.begin()), std::make_move_iterator(Apart.end()));
}

float RowIndent(std::int32_t Level) {
  // 12 points a level, but a row's label keeps at least 200 of its 355 points: deeper levels
  // stay at the last indent that leaves it that much.
  constexpr std::int32_t DeepestIndented = (355 - 200) / 12;
  return 12.0f * static_cast<float>(std::min(Level, DeepestIndented));
}

} // namespace quendal
