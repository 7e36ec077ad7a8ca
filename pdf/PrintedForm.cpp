#include "pdf/PrintedForm.h"

#include <algorithm>
#include <array>

#include "gaeb/GaebCodepage.h"
#include "pdf/BaseFormTables.h"
#include "pdf/Compose.h"
#include "pdf/StandIn.h"

namespace quendal {

namespace {

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C < 0xDC00; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C < 0xE000; }

// Characters that only steer how text around them is broken or laid out, and show nothing:
// the zero-width space, joiners and direction marks, the direction embeddings and overrides,
// the word joiner and the invisible operators, and the byte-order mark (a zero-width no-break
// space inside a text). Texts pasted from word processors and web pages carry them.
bool IsInvisible(char16_t C) {
  return (C >= 0x200B && C <= 0x200F) || (C >= 0x202A && C <= 0x202E) ||
         (C >= 0x2060 && C <= 0x2064) || C == 0xFEFF;
}

// The byte of each character U+0000 to U+00FF, to hand out as a view.
constexpr auto OwnBytes = [] {
  std::array<char, 256> T{};
  for (int C = 0; C < 256; ++C) T[static_cast<std::size_t>(C)] = static_cast<char>(C);
  return T;
}();

std::string_view OwnByte(std::uint8_t B) { return {OwnBytes.data() + B, 1}; }

} // namespace

bool IsControlChar(char16_t C) { return C < 0x20 || (C >= 0x7F && C <= 0x9F); }

std::u16string Blanked(std::u16string_view S) {
  std::u16string R(S);
  std::replace_if(R.begin(), R.end(), IsControlChar, u' ');
  return R;
}

std::u16string_view PrintableView(std::u16string_view Text, std::u16string& Buf) {
  // A surrogate is never surely composed, so a text that is has no character beyond the plane.
  if (IsSurelyComposed(Text)) return Text;
  const std::u16string_view T = ComposedView(Text, Buf);
  bool Pairs = false;
  for (std::size_t I = 0; I + 1 < T.size() && !Pairs; ++I)
    Pairs = IsHighSurrogate(T[I]) && IsLowSurrogate(T[I + 1]);
  if (!Pairs) return T;
  std::u16string R;
  R.reserve(T.size());
  for (std::size_t I = 0; I < T.size(); ++I) {
    if (IsHighSurrogate(T[I]) && I + 1 < T.size() && IsLowSurrogate(T[I + 1])) {
      R.push_back(u'?');
      ++I;
    } else {
      R.push_back(T[I]);  // a lone surrogate prints "?" by itself
    }
  }
  Buf = std::move(R);
  return Buf;
}

std::string_view PrintedBytes(char16_t C) {
  if (C < 0x100) return C >= 0x7F && C <= 0x9F ? std::string_view(" ") : OwnByte(static_cast<std::uint8_t>(C));
  if (IsInvisible(C)) return {};
  if (IsLineSeparator(C)) return " ";
  if (const std::string_view S = StandIn(C); !S.empty()) return S;
  if (const std::uint8_t B = CharToCp1252(C); B != '?') return OwnByte(B);
  if (std::string_view Base; BaseForm(C, Base)) return Base;
  return "?";
}

bool BaseForm(char16_t C, std::string_view& Bytes) {
  using namespace baseform;
  const TBaseForm* End = BaseForms + BaseFormsCount;
  const TBaseForm* It =
      std::lower_bound(BaseForms, End, C, [](const TBaseForm& F, char16_t K) { return F.Cp < K; });
  if (It == End || It->Cp != C) return false;
  Bytes = It->Bytes;
  return true;
}

} // namespace quendal
