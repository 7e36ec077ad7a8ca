#include "gaeb/GaebModel.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "gaeb/GaebCodepage.h"

namespace quendal {

// ---------------------------------------------------------------- helpers

std::u16string_view TrimLeft(std::u16string_view S) {
  std::size_t I = 0;
  while (I < S.size() && S[I] <= 0x20) ++I;
  return S.substr(I);
}

std::u16string_view TrimRight(std::u16string_view S) {
  std::size_t N = S.size();
  while (N > 0 && S[N - 1] <= 0x20) --N;
  return S.substr(0, N);
}

std::u16string_view Trim(std::u16string_view S) { return TrimRight(TrimLeft(S)); }

char16_t AsciiLower(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C; }

bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (AsciiLower(A[I]) != AsciiLower(B[I])) return false;
  return true;
}

bool StartsTextAscii(std::u16string_view S, std::u16string_view Prefix) {
  return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

// ---------------------------------------------------------------- rich paragraphs

std::u16string TRichPara::PlainText() const {
  std::u16string R;
  if (ImgKind != ikNone) return R;
  for (const auto& Run : Runs) R += Run.Text;
  return R;
}

bool TRichPara::IsEmptyText() const {
  if (ImgKind != ikNone) return false;
  for (const auto& Run : Runs)
    for (char16_t C : Run.Text)
      if (C > 0x20) return false;
  return true;
}

TRun MakeRun(const std::u16string& S, TRunStyle AStyle) { return TRun{S, AStyle}; }

// ---------------------------------------------------------------- items

TGaebItem::TGaebItem(TGaebItemKind AKind) : Kind(AKind) {}

TGaebItem::~TGaebItem() { FreeChildren(*this); }

namespace {

// A rounded amount in cents (a whole number in extended precision) held within MaxCents; a
// value that is not a number gives 0.
std::int64_t ClampCents(long double Q) {
  if (std::isnan(Q)) return 0;
  if (Q >= static_cast<long double>(MaxCents)) return MaxCents;
  if (Q <= -static_cast<long double>(MaxCents)) return -MaxCents;
  return static_cast<std::int64_t>(Q);
}

// EP times Menge in cents: rounded in 80-bit precision, halves away from zero, judged on the
// value the doubles really hold (2.675 lies below the half and gives 2.67).
long double RoundedProductCents(double EP, double Menge) {
  const long double Factor = 1.0L / 100.0L;
  const long double Product = static_cast<long double>(EP) * static_cast<long double>(Menge);
  long double Q = Product / Factor;
  Q = Product < 0 ? Q - 0.5L : Q + 0.5L;
  return std::trunc(Q);
}

// A stated total in cents, rounded the same way; times 100 is exact for every double in 80 bits.
long double RoundedCents(double Value) {
  const long double Q = static_cast<long double>(Value) * 100.0L;
  return std::trunc(Value < 0 ? Q - 0.5L : Q + 0.5L);
}

} // namespace

std::int64_t AddCents(std::int64_t A, std::int64_t B) {
  // Both lie within MaxCents, far from the 64-bit limits, so the sum itself cannot overflow.
  return std::clamp(A + B, -MaxCents, MaxCents);
}

bool TGaebItem::PosTotal(double& Value) const {
  if (HasEP && HasMenge) {
    Value = static_cast<double>(RoundedProductCents(EP, Menge) * (1.0L / 100.0L));
    return true;
  }
  if (HasGP) {
    Value = GP;
    return true;
  }
  Value = 0;
  return false;
}

bool TGaebItem::PosTotalCents(std::int64_t& Cents) const {
  Cents = 0;
  if (HasEP && HasMenge) Cents = ClampCents(RoundedProductCents(EP, Menge));
  else if (HasGP) Cents = ClampCents(RoundedCents(GP));
  else return false;
  return true;
}

namespace {

// Sums an area in cents without recursion: the tree depth is bounded by the readers,
// but a walk that needs no stack frames per level stays safe for any tree.
std::int64_t SumItems(const std::vector<std::unique_ptr<TGaebItem>>& Top) {
  struct Frame {
    const std::vector<std::unique_ptr<TGaebItem>>* List;
    std::size_t Next;
    std::int64_t Sum;
  };
  std::vector<Frame> Stack{{&Top, 0, 0}};
  for (;;) {
    Frame& F = Stack.back();
    if (F.Next == F.List->size()) {
      const std::int64_t Sum = F.Sum;
      Stack.pop_back();
      if (Stack.empty()) return Sum;
      Stack.back().Sum = AddCents(Stack.back().Sum, Sum);
      continue;
    }
    const TGaebItem& Item = *(*F.List)[F.Next++];
    if (Item.Kind == gkBereich) {
      Stack.push_back({&Item.Children, 0, 0});
    } else {
      F.Sum = AddCents(F.Sum, Item.TotalCents());
    }
  }
}

bool AnyPrices(const std::vector<std::unique_ptr<TGaebItem>>& Top) {
  std::vector<const std::vector<std::unique_ptr<TGaebItem>>*> Stack{&Top};
  while (!Stack.empty()) {
    const auto* List = Stack.back();
    Stack.pop_back();
    for (const auto& Item : *List) {
      if (Item->Kind == gkPosition && (Item->HasEP || Item->HasGP)) return true;
      if (!Item->Children.empty()) Stack.push_back(&Item->Children);
    }
  }
  return false;
}

} // namespace

double TGaebItem::Total() const { return static_cast<double>(TotalCents()) / 100.0; }

std::int64_t TGaebItem::TotalCents() const {
  switch (Kind) {
  case gkBereich:
    return SumItems(Children);
  case gkPosition: {
    if (Excluded) return 0;
    std::int64_t Cents = 0;
    return PosTotalCents(Cents) ? Cents : 0;
  }
  case gkHinweis:
    break;
  }
  return 0;
}

bool TGaebItem::HasPrices() const {
  if (Kind == gkPosition && (HasEP || HasGP)) return true;
  return AnyPrices(Children);
}

// ---------------------------------------------------------------- document

TGaebDoc::TGaebDoc() = default;

TGaebDoc::~TGaebDoc() {
  // Items hold references into the section tree and the XML document: free
  // them first, then the tree, then the XML document.
  Items.clear();
  SourceTree.reset();
  XmlDoc.reset();
}

bool TGaebDoc::HasPrices() const { return AnyPrices(Items); }

double TGaebDoc::Total() const { return static_cast<double>(TotalCents()) / 100.0; }

std::int64_t TGaebDoc::TotalCents() const { return SumItems(Items); }

// ---------------------------------------------------------------- numbers

namespace {

// sign? digits ( "." digits )? ( [eE] sign? digits )?, at least one mantissa
// digit. NAN and INF are not numbers of a bill and are refused.
bool ParseInvariant(std::u16string_view S, double& V) {
  V = 0;
  std::string A;
  A.reserve(S.size());
  std::size_t I = 0, N = S.size();
  auto IsDigit = [&](std::size_t K) { return K < N && S[K] >= u'0' && S[K] <= u'9'; };
  bool Negative = false;
  if (I < N && (S[I] == u'+' || S[I] == u'-')) Negative = S[I++] == u'-';
  std::size_t Digits = 0;
  while (IsDigit(I)) { A += char(S[I++]); ++Digits; }
  if (I < N && S[I] == u'.') {
    A += '.';
    ++I;
    while (IsDigit(I)) { A += char(S[I++]); ++Digits; }
  }
  if (Digits == 0) return false;
  if (I < N && (S[I] == u'e' || S[I] == u'E')) {
    A += 'e';
    ++I;
    if (I < N && (S[I] == u'+' || S[I] == u'-')) A += char(S[I++]);
    if (!IsDigit(I)) return false;
    while (IsDigit(I)) A += char(S[I++]);
  }
  if (I != N) return false;
  if (A[0] == '.') A.insert(A.begin(), '0');
  long double X = 0;
  auto [Ptr, Ec] = std::from_chars(A.data(), A.data() + A.size(), X);
  if (Ptr != A.data() + A.size()) return false;
  if (Ec == std::errc::result_out_of_range) {
    // Underflow is a tiny number and reads as zero; overflow is refused.
    if (std::fabs(X) > 1) return false;
  } else if (Ec != std::errc()) {
    return false;
  }
  if (std::fabs(X) > static_cast<long double>(DBL_MAX)) return false;
  V = static_cast<double>(Negative ? -X : X);
  return true;
}

} // namespace

bool TryParseGaebNumber(std::u16string_view S, double& V) {
  V = 0;
  std::u16string T;
  for (char16_t C : Trim(S))
    if (C != u' ') T += C;
  if (T.empty()) return false;
  if (T.find(u',') != std::u16string::npos) {
    std::u16string U;
    for (char16_t C : T) {
      if (C == u'.') continue;
      U += C == u',' ? u'.' : C;
    }
    T.swap(U);
  }
  return ParseInvariant(T, V);
}

bool TryParseInvariantNumber(std::u16string_view S, double& V) {
  V = 0;
  S = Trim(S);
  if (S.empty()) return false;
  return ParseInvariant(S, V);
}

std::int32_t WholeNumberOrZero(std::u16string_view S) {
  std::size_t I = 0;
  bool Neg = false;
  if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) Neg = S[I++] == u'-';
  if (I == S.size()) return 0;
  std::int64_t V = 0;
  for (; I < S.size(); ++I) {
    if (S[I] < u'0' || S[I] > u'9') return 0;
    V = V * 10 + (S[I] - u'0');
    if (V > std::int64_t(INT32_MAX) + 1) return 0;
  }
  if (Neg) V = -V;
  if (V > INT32_MAX || V < INT32_MIN) return 0;
  return std::int32_t(V);
}

std::u16string WholeNumberText(std::int64_t V) {
  std::u16string R;
  for (char C : std::to_string(V)) R += char16_t(C);
  return R;
}

std::int32_t LevelLength(std::u16string_view Text) {
  const std::int32_t L = WholeNumberOrZero(Trim(Text));
  if (L > MaxLevelLength)
    throw Exception(u"Die Datei gibt für eine Stufe der Ordnungszahl eine Länge von " +
                    WholeNumberText(L) + u" Stellen an; zulässig sind höchstens " +
                    WholeNumberText(MaxLevelLength) + u".");
  return L;
}

std::u16string PhaseName(std::u16string_view DP) {
  const std::int32_t Value = WholeNumberOrZero(Trim(DP));
  switch (Value) {
  case 81: return u"Leistungsbeschreibung";
  case 82: return u"Kostenanschlag";
  case 83: return u"Angebotsaufforderung";
  case 84: return u"Angebotsabgabe";
  case 85: return u"Nebenangebot";
  case 86: return u"Auftragserteilung";
  default: return u"Leistungsverzeichnis";
  }
}

// ---------------------------------------------------------------- rich-text builder

void TRichBuilder::AddText(std::u16string_view S, TRunStyle AStyle) {
  if (S.empty()) return;
  FLastWasImage = false;
  if (!FCur.Runs.empty() && FCur.Runs.back().Style == AStyle)
    FCur.Runs.back().Text.append(S);
  else
    FCur.Runs.push_back(TRun{std::u16string(S), AStyle});
}

void TRichBuilder::EndPara() {
  if (!(FLastWasImage && FCur.Runs.empty())) {
    FParas.push_back(std::move(FCur));
    FCur = TRichPara();
  }
  FLastWasImage = false;
}

void TRichBuilder::SoftBreak() {
  if (!FCur.Runs.empty()) EndPara();
}

void TRichBuilder::AddImage(TImageKind AKind, std::vector<std::uint8_t> AData, float AW, float AH) {
  if (!FCur.Runs.empty()) {
    FParas.push_back(std::move(FCur));
    FCur = TRichPara();
  }
  TRichPara P;
  P.ImgKind = AKind;
  P.ImgData = std::move(AData);
  P.ImgW = AW;
  P.ImgH = AH;
  FParas.push_back(std::move(P));
  FLastWasImage = true;
}

TRichParas TRichBuilder::Build() {
  if (!FCur.Runs.empty()) EndPara();
  std::size_t First = 0, Last = FParas.size();
  while (First < Last && FParas[First].IsEmptyText()) ++First;
  while (Last > First && FParas[Last - 1].IsEmptyText()) --Last;
  // Build is called once per builder, so the paragraphs can be moved out.
  FParas.erase(FParas.begin() + std::ptrdiff_t(Last), FParas.end());
  FParas.erase(FParas.begin(), FParas.begin() + std::ptrdiff_t(First));
  return std::move(FParas);
}

std::u16string ParasToPlainText(const TRichParas& Paras) {
  std::u16string R;
  for (const auto& P : Paras) {
    std::u16string Text = P.PlainText();
    std::u16string_view T = Trim(Text);
    if (T.empty()) continue;
    if (!R.empty()) R += u' ';
    R.append(T);
  }
  // Tabs become blanks and every run of blanks becomes one blank.
  std::u16string Out;
  Out.reserve(R.size());
  for (char16_t C : R) {
    if (C == u'\t') C = u' ';
    if (C == u' ' && !Out.empty() && Out.back() == u' ') continue;
    Out += C;
  }
  return Out;
}

void AppendParas(TRichParas& Target, const TRichParas& Block) {
  if (Block.empty()) return;
  if (!Target.empty()) Target.emplace_back();
  Target.insert(Target.end(), Block.begin(), Block.end());
}

// ---------------------------------------------------------------- amount check

namespace {

// A value for a message: decimal comma, exponent form only where the digits
// would run too long.
std::u16string AmountText(double V) {
  if (std::isnan(V)) return u"NaN";
  if (std::isinf(V)) return V < 0 ? u"-unendlich" : u"unendlich";
  char Buf[64];
  const auto Format = std::fabs(V) < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
  const auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V, Format);
  std::u16string R;
  for (const char* P = Buf; Ec == std::errc() && P != End; ++P)
    R += *P == '.' ? u',' : *P == 'e' ? u'E' : char16_t(*P);
  return R;
}

void CheckAmount(const TGaebItem& Pos, std::u16string_view What, double V) {
  if (std::isfinite(V) && std::fabs(V) < MaxAmount) return;
  std::u16string Message = Pos.OZ.empty() ? u"Position ohne Ordnungszahl" : u"Position " + Pos.OZ;
  Message.append(u": ").append(What).append(u" ").append(AmountText(V));
  if (std::isfinite(V))
    Message += u" ist zu groß; Mengen, Preise und Beträge müssen unter 1.000.000.000.000 liegen.";
  else
    Message += u" ist keine gültige Zahl.";
  throw Exception(std::move(Message));
}

void CheckPosition(const TGaebItem& Pos) {
  CheckAmount(Pos, u"Die Menge", Pos.Menge);
  CheckAmount(Pos, u"Der Einheitspreis", Pos.EP);
  CheckAmount(Pos, u"Der Gesamtbetrag", Pos.GP);
  double Total;
  if (Pos.PosTotal(Total))
    CheckAmount(Pos, u"Der Gesamtbetrag aus Menge und Einheitspreis", Total);
}

} // namespace

// In document order, so the message names the first position the user would
// find in the file; without recursion, like every walk of the tree.
void CheckAmounts(const TGaebDoc& Doc) {
  struct TFrame {
    const std::vector<std::unique_ptr<TGaebItem>>* List;
    std::size_t Next;
  };
  std::vector<TFrame> Stack{{&Doc.Items, 0}};
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (F.Next == F.List->size()) {
      Stack.pop_back();
      continue;
    }
    const TGaebItem& Item = *(*F.List)[F.Next++];
    if (Item.Kind == gkPosition) CheckPosition(Item);
    if (!Item.Children.empty()) Stack.push_back({&Item.Children, 0}); // invalidates F
  }
}

} // namespace quendal
