#include "pdf/Compose.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pdf/ComposeTables.h"

namespace quendal {

namespace {

using namespace compose;

// The Hangul syllables decompose into two or three letters and compose back by rule.
constexpr char32_t SBase = 0xAC00, LBase = 0x1100, VBase = 0x1161, TBase = 0x11A7;
constexpr char32_t LCount = 19, VCount = 21, TCount = 28;
constexpr char32_t NCount = VCount * TCount, SCount = LCount * NCount;

bool IsHangul(char32_t C) { return C >= SBase && C < SBase + SCount; }
bool IsHighSurrogate(char32_t C) { return C >= 0xD800 && C < 0xDC00; }
bool IsLowSurrogate(char32_t C) { return C >= 0xDC00 && C < 0xE000; }

// One bit per code unit of the Basic Multilingual Plane: set where a text may change when it is
// composed. The surrogates are set too, so a character beyond the plane is always looked at.
struct TUnsureUnits {
  std::array<std::uint64_t, 0x10000 / 64> Bits{};
  TUnsureUnits() {
    auto Set = [&](char32_t First, char32_t Last) {
      for (char32_t C = First; C <= Last && C < 0x10000; ++C)
        Bits[C >> 6] |= std::uint64_t{1} << (C & 63);
    };
    for (std::size_t I = 0; I < UnsureCount; ++I) Set(Unsure[I].First, Unsure[I].Last);
    Set(0xD800, 0xDFFF);
  }
  bool Has(char16_t C) const { return (Bits[C >> 6] >> (C & 63)) & 1; }
};

const TUnsureUnits& UnsureUnits() {
  static const TUnsureUnits U;
  return U;
}

std::uint8_t ClassOf(char32_t C) {
  if (C < 0x300) return 0;
  const TClassRange* End = ClassRanges + ClassRangesCount;
  const TClassRange* It = std::upper_bound(
      ClassRanges, End, C, [](char32_t K, const TClassRange& R) { return K < R.First; });
  return It != ClassRanges && C <= (It - 1)->Last ? (It - 1)->Class : 0;
}

// One code point on its way, with its combining class.
struct TCp {
  char32_t C;
  std::uint8_t Class;
};

void Decompose(char32_t C, std::vector<TCp>& Out) {
  if (IsHangul(C)) {
    const char32_t S = C - SBase;
    Out.push_back({LBase + S / NCount, 0});
    Out.push_back({VBase + (S % NCount) / TCount, 0});
    if (S % TCount != 0) Out.push_back({TBase + S % TCount, 0});
    return;
  }
  if (C >= 0xC0) {
    const TDecomp* End = Decomps + DecompsCount;
    const TDecomp* It =
        std::lower_bound(Decomps, End, C, [](const TDecomp& D, char32_t K) { return D.Cp < K; });
    if (It != End && It->Cp == C) {
      for (std::size_t I = 0; I < It->Length; ++I) {
        const char32_t P = DecompPool[It->Offset + I];
        Out.push_back({P, ClassOf(P)});
      }
      return;
    }
  }
  Out.push_back({C, ClassOf(C)});
}

// What First followed by Second composes to, or 0 when they do not compose.
char32_t Composite(char32_t First, char32_t Second) {
  if (First >= LBase && First < LBase + LCount && Second >= VBase && Second < VBase + VCount)
    return SBase + ((First - LBase) * VCount + (Second - VBase)) * TCount;
  if (IsHangul(First) && (First - SBase) % TCount == 0 && Second > TBase && Second < TBase + TCount)
    return First + (Second - TBase);
  const TPair* End = Pairs + PairsCount;
  const auto Before = [](const TPair& A, const TPair& B) {
    return A.First != B.First ? A.First < B.First : A.Second < B.Second;
  };
  const TPair* It = std::lower_bound(Pairs, End, TPair{First, Second, 0}, Before);
  return It != End && It->First == First && It->Second == Second ? It->Composite : 0;
}

// The composed form of any text: decomposed, ordered, composed again.
std::u16string ComposeAll(std::u16string_view Text) {
  // Decompose every character fully.
  std::vector<TCp> Cps;
  Cps.reserve(Text.size() + Text.size() / 2);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (IsHighSurrogate(C) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    }
    Decompose(C, Cps);
  }

  // Every run of marks in the canonical order: by class, marks of one class as they came.
  for (std::size_t I = 0; I < Cps.size();) {
    if (Cps[I].Class == 0) {
      ++I;
      continue;
    }
    std::size_t J = I;
    while (J < Cps.size() && Cps[J].Class != 0) ++J;
    std::stable_sort(Cps.begin() + static_cast<std::ptrdiff_t>(I),
                     Cps.begin() + static_cast<std::ptrdiff_t>(J),
                     [](const TCp& A, const TCp& B) { return A.Class < B.Class; });
    I = J;
  }

  // Compose in place: each code point joins the last starter unless something between them
  // blocks it, that is a code point whose class is 0 or not below its own. After the ordering
  // above, the last one kept has the highest class of those between.
  std::size_t Out = 0;
  std::size_t Starter = 0;
  bool HasStarter = false;
  std::uint8_t Last = 0;
  for (std::size_t I = 0; I < Cps.size(); ++I) {
    const TCp P = Cps[I];
    if (HasStarter && (Out - 1 == Starter || Last < P.Class)) {
      if (const char32_t Both = Composite(Cps[Starter].C, P.C); Both != 0) {
        Cps[Starter].C = Both;
        continue;
      }
    }
    if (P.Class == 0) {
      Starter = Out;
      HasStarter = true;
    }
    Cps[Out++] = P;
    Last = P.Class;
  }

  std::u16string R;
  R.reserve(Out + 4);
  for (std::size_t I = 0; I < Out; ++I) {
    const char32_t C = Cps[I].C;
    if (C < 0x10000) {
      R.push_back(static_cast<char16_t>(C));
    } else {
      R.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
      R.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
    }
  }
  return R;
}

} // namespace

bool IsSurelyComposed(std::u16string_view Text) {
  const TUnsureUnits& U = UnsureUnits();
  for (char16_t C : Text)
    if (C >= 0x300 && U.Has(C)) return false;
  return true;
}

std::u16string Composed(std::u16string_view Text) {
  return IsSurelyComposed(Text) ? std::u16string(Text) : ComposeAll(Text);
}

std::u16string_view ComposedView(std::u16string_view Text, std::u16string& Buf) {
  if (IsSurelyComposed(Text)) return Text;
  Buf = ComposeAll(Text);
  return Buf;
}

} // namespace quendal
