#include "gaeb/GaebModel.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebMoney.h"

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

using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

// Where an amount cannot be reckoned (an infinite price, or more than 128 bits: only in a bill
// the amount check has not seen), it counts as 10^30 cents with its sign, far beyond every
// printable amount; sums are held within 10^36, far below the 128-bit limit. No sum of a
// checked bill comes near either, so its sums never lose a cent on the way.
constexpr TWideCents WideOver = TWideCents(1'000'000'000'000'000) * 1'000'000'000'000'000;
constexpr TWideCents WideEdge = WideOver * 1'000'000;

TWideCents Unreckonable(double Approx) {
  if (std::isnan(Approx)) return 0;
  return Approx < 0 ? -WideOver : WideOver;
}

TWideCents Held(TWideCents C) { return std::clamp(C, -WideEdge, WideEdge); }

// Both within WideEdge, so the sum itself cannot overflow.
TWideCents AddWide(TWideCents A, TWideCents B) { return Held(A + B); }

std::int64_t Narrow(TWideCents C) {
  if (C > MaxCents) return OverCents;
  if (C < -MaxCents) return -OverCents;
  return static_cast<std::int64_t>(C);
}

TWideCents WideAmount(double V) {
  TWideCents C;
  return ProductCents(V, 1, 0, C) ? C : Unreckonable(V);
}

// Cents less Pcnt per cent, rounded half away from zero.
TWideCents WideLessPercent(TWideCents Cents, double Pcnt) {
  TWideCents R;
  if (LessPercent(Cents, Pcnt, R)) return Held(R);
  return Unreckonable(static_cast<double>(Cents) * (1 - Pcnt / 100));
}

// A position's own amount: quantity times unit price less its discount; else its stated
// total; else its surcharge, the percentage of the amount it is taken on. False when it has
// none.
bool PositionCents(const TGaebItem& P, TWideCents& Cents) {
  Cents = 0;
  if (P.HasEP && P.HasMenge) {
    if (!ProductCents(P.EP, P.Menge, 0, Cents)) Cents = Unreckonable(P.EP * P.Menge);
    // A stated total holds the discount already; only the computed amount has it taken off.
    else if (P.Discount.Pcnt != 0) Cents = WideLessPercent(Cents, P.Discount.Pcnt);
    return true;
  }
  if (P.HasGP) {
    Cents = WideAmount(P.GP);
    return true;
  }
  if (P.HasMarkup && P.HasITMarkup) {
    if (!ProductCents(P.ITMarkup, P.Markup, 2, Cents)) Cents = Unreckonable(P.ITMarkup * P.Markup);
    return true;
  }
  return false;
}

// What an item that is not an area adds to the sum it stands in.
TWideCents CountedCents(const TGaebItem& Item) {
  TWideCents C = 0;
  if (Item.Kind != gkPosition || Item.Excluded || !PositionCents(Item, C)) return 0;
  return C;
}

struct TWideSteps {
  TWideCents Sum = 0, LumpSum = 0, ByPcnt = 0, ByAmt = 0, Final = 0;
};

// From a sum to its final amount: the lump sum stands for the sum, then the percentage, then
// the fixed amount, each step rounded to the cent.
TWideSteps ApplyDiscount(const TDiscount& D, TWideCents Sum) {
  TWideSteps S;
  S.Sum = S.Final = Sum;
  if (D.LumpSum != 0) S.LumpSum = S.Final = Held(WideAmount(D.LumpSum));
  if (D.Pcnt != 0) {
    const TWideCents After = WideLessPercent(S.Final, D.Pcnt);
    S.ByPcnt = After - S.Final;
    S.Final = After;
  }
  if (D.Amt != 0) {
    S.ByAmt = -Held(WideAmount(D.Amt));
    S.Final = AddWide(S.Final, S.ByAmt);
  }
  return S;
}

TDiscountSteps Narrowed(const TWideSteps& S) {
  return {Narrow(S.Sum), Narrow(S.LumpSum), Narrow(S.ByPcnt), Narrow(S.ByAmt), Narrow(S.Final)};
}

// Sums the items of Top: every area that counts with its final amount, after its own
// discount, every position with what it adds. Visit sees each area with its steps, its
// contents first.
// Without recursion: the tree depth is bounded by the readers, but a walk that needs no stack
// frames per level stays safe for any tree.
template <typename TVisit> TWideCents SumItems(const TItemList& Top, TVisit&& Visit) {
  struct TFrame {
    const TGaebItem* Area;
    const TItemList* List;
    std::size_t Next;
    TWideCents Sum;
  };
  std::vector<TFrame> Stack{{nullptr, &Top, 0, 0}};
  for (;;) {
    TFrame& F = Stack.back();
    if (F.Next == F.List->size()) {
      const TFrame Done = F;
      Stack.pop_back();
      if (Stack.empty()) return Done.Sum;
      const TWideSteps S = ApplyDiscount(Done.Area->Discount, Done.Sum);
      Visit(*Done.Area, S);
      // An alternative area has a sum of its own but adds nothing to its parent's.
      if (!Done.Area->Excluded) Stack.back().Sum = AddWide(Stack.back().Sum, S.Final);
      continue;
    }
    const TGaebItem& Item = *(*F.List)[F.Next++];
    if (Item.Kind == gkBereich)
      Stack.push_back({&Item, &Item.Children, 0, 0});  // invalidates F
    else
      F.Sum = AddWide(F.Sum, CountedCents(Item));
  }
}

TWideCents SumItems(const TItemList& Top) {
  return SumItems(Top, [](const TGaebItem&, const TWideSteps&) {});
}

TWideSteps AreaSteps(const TGaebItem& Area) {
  return ApplyDiscount(Area.Discount, SumItems(Area.Children));
}

bool HasOwnPrice(const TGaebItem& Item) {
  return Item.Kind == gkPosition &&
         (Item.HasEP || Item.HasGP || (Item.HasMarkup && Item.HasITMarkup));
}

bool AnyPrices(const TItemList& Top) {
  std::vector<const TItemList*> Stack{&Top};
  while (!Stack.empty()) {
    const auto* List = Stack.back();
    Stack.pop_back();
    for (const auto& Item : *List) {
      if (HasOwnPrice(*Item)) return true;
      if (!Item->Children.empty()) Stack.push_back(&Item->Children);
    }
  }
  return false;
}

} // namespace

bool TGaebItem::PosTotal(double& Value) const {
  TWideCents Cents;
  const bool Has = PositionCents(*this, Cents);
  Value = static_cast<double>(Cents) / 100.0;
  return Has;
}

bool TGaebItem::PosTotalCents(std::int64_t& Cents) const {
  TWideCents C;
  const bool Has = PositionCents(*this, C);
  Cents = Narrow(C);
  return Has;
}

double TGaebItem::Total() const { return static_cast<double>(TotalCents()) / 100.0; }

std::int64_t TGaebItem::TotalCents() const {
  switch (Kind) {
  case gkBereich:
    return Narrow(AreaSteps(*this).Final);
  case gkPosition:
    return Narrow(CountedCents(*this));
  case gkHinweis:
    break;
  }
  return 0;
}

TDiscountSteps TGaebItem::DiscountSteps() const {
  if (Kind == gkBereich) return Narrowed(AreaSteps(*this));
  return Narrowed(ApplyDiscount({}, CountedCents(*this)));
}

bool TGaebItem::HasPrices() const { return HasOwnPrice(*this) || AnyPrices(Children); }

std::int64_t AmountCents(double V) { return Narrow(WideAmount(V)); }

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

std::int64_t TGaebDoc::TotalCents() const { return DiscountSteps().Final; }

TDiscountSteps TGaebDoc::DiscountSteps() const {
  return Narrowed(ApplyDiscount(Discount, SumItems(Items)));
}

// ---------------------------------------------------------------- numbers

namespace {

// The exact decimal digits of the largest double, 309 of them before the point.
const std::string& LargestDigits() {
  static const std::string Digits = [] {
    char Buf[400];
    const auto [End, Ec] =
        std::to_chars(Buf, Buf + sizeof Buf, DBL_MAX, std::chars_format::fixed, 0);
    return std::string(Buf, Ec == std::errc() ? End : Buf);
  }();
  return Digits;
}

// sign? digits ( "." digits )? ( [eE] sign? digits )?, at least one mantissa digit, converted
// straight to the nearest double. Through a wider type first, the value would be rounded
// twice and could land on the neighbouring double: 341.5233542 would read as
// 341.52335419999997, and amounts reckoned from its shortest decimal would lose the half cent
// the file writes. NAN and INF are not numbers of a bill and are refused, and so is a value
// beyond the largest double; a value below the smallest reads as zero.
bool ParseInvariant(std::u16string_view S, double& V) {
  V = 0;
  std::string A;  // the number for from_chars, its sign included
  A.reserve(S.size() + 1);
  std::size_t I = 0, N = S.size();
  auto IsDigit = [&](std::size_t K) { return K < N && S[K] >= u'0' && S[K] <= u'9'; };
  bool Negative = false;
  if (I < N && (S[I] == u'+' || S[I] == u'-')) Negative = S[I++] == u'-';
  if (Negative) A += '-';
  // The significant digits, from the first that is not 0, and the power of ten just above
  // the value: 0.Significant x 10^Order.
  std::string Significant;
  std::int64_t Order = 0;
  std::size_t Digits = 0;
  auto Digit = [&](bool BeforePoint) {
    const char C = char(S[I++]);
    A += C;
    ++Digits;
    if (C != '0' || !Significant.empty()) Significant += C;
    if (BeforePoint && !Significant.empty()) ++Order;
    if (!BeforePoint && Significant.empty()) --Order;
  };
  if (!IsDigit(I)) A += '0';  // ".5": from_chars wants a digit before the point
  while (IsDigit(I)) Digit(true);
  if (I < N && S[I] == u'.') {
    A += '.';
    ++I;
    while (IsDigit(I)) Digit(false);
  }
  if (Digits == 0) return false;
  if (I < N && (S[I] == u'e' || S[I] == u'E')) {
    A += 'e';
    ++I;
    bool NegativeExp = false;
    if (I < N && (S[I] == u'+' || S[I] == u'-')) {
      NegativeExp = S[I] == u'-';
      A += char(S[I++]);
    }
    if (!IsDigit(I)) return false;
    std::int64_t Exp = 0;
    while (IsDigit(I)) {
      Exp = std::min<std::int64_t>(Exp * 10 + (S[I] - u'0'), 1'000'000'000);  // far beyond
      A += char(S[I++]);
    }
    Order += NegativeExp ? -Exp : Exp;
  }
  if (I != N) return false;
  double X = 0;
  const auto [Ptr, Ec] = std::from_chars(A.data(), A.data() + A.size(), X);
  if (Ptr != A.data() + A.size()) return false;
  if (Ec == std::errc::result_out_of_range) {
    // Out of range is either beyond the largest double or below the smallest one.
    if (Order > 0) return false;
    X = Negative ? -0.0 : 0.0;
  } else if (Ec != std::errc()) {
    return false;
  }
  // A text just beyond the largest double rounds to it; it is beyond all the same.
  if (std::fabs(X) == DBL_MAX) {
    while (!Significant.empty() && Significant.back() == '0') Significant.pop_back();
    const std::string& Largest = LargestDigits();
    if (Order > std::int64_t(Largest.size()) ||
        (Order == std::int64_t(Largest.size()) && Significant > Largest))
      return false;
  }
  V = X;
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

// The item a message is about: a position, an area, or (nullptr) the bill itself.
std::u16string OwnerName(const TGaebItem* Item) {
  if (!Item) return u"Leistungsverzeichnis";
  const std::u16string Kind = Item->Kind == gkBereich ? u"Bereich" : u"Position";
  return Item->OZ.empty() ? Kind + u" ohne Ordnungszahl" : Kind + u" " + Item->OZ;
}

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

// A sum for a message, like AmountText with its two decimals: "-12345678901234567,89".
std::u16string CentsText(TWideCents C) {
  __extension__ typedef unsigned __int128 TUWide;
  TUWide M = C < 0 ? -TUWide(C) : TUWide(C);
  std::u16string Digits;
  do {
    Digits.insert(Digits.begin(), char16_t(u'0' + int(M % 10)));
    M /= 10;
  } while (M > 0);
  if (Digits.size() < 3) Digits.insert(0, 3 - Digits.size(), u'0');
  Digits.insert(Digits.size() - 2, 1, u',');
  return C < 0 ? u"-" + Digits : Digits;
}

void CheckAmount(const TGaebItem* Owner, std::u16string_view What, double V) {
  if (std::isfinite(V) && std::fabs(V) < MaxAmount) return;
  std::u16string Message = OwnerName(Owner);
  Message.append(u": ").append(What).append(u" ").append(AmountText(V));
  if (std::isfinite(V))
    Message += u" ist zu groß; Mengen, Preise und Beträge müssen unter 1.000.000.000.000 liegen.";
  else
    Message += u" ist keine gültige Zahl.";
  throw Exception(std::move(Message));
}

void CheckPosition(const TGaebItem& Pos) {
  CheckAmount(&Pos, u"Die Menge", Pos.Menge);
  CheckAmount(&Pos, u"Der Einheitspreis", Pos.EP);
  CheckAmount(&Pos, u"Der Gesamtbetrag", Pos.GP);
  CheckAmount(&Pos, u"Der Nachlass in Prozent", Pos.Discount.Pcnt);
  CheckAmount(&Pos, u"Der Zuschlag in Prozent", Pos.Markup);
  CheckAmount(&Pos, u"Die Bezugssumme des Zuschlags", Pos.ITMarkup);
  // A stated total is checked above; the amounts reckoned from other values here.
  double Total;
  if (!Pos.PosTotal(Total)) return;
  if (Pos.HasEP && Pos.HasMenge)
    CheckAmount(&Pos, u"Der Gesamtbetrag aus Menge und Einheitspreis", Total);
  else if (!Pos.HasGP)
    CheckAmount(&Pos, u"Der Zuschlag", Total);
}

void CheckDiscount(const TGaebItem* Owner, const TDiscount& D) {
  CheckAmount(Owner, u"Die Pauschalsumme", D.LumpSum);
  CheckAmount(Owner, u"Der Nachlass in Prozent", D.Pcnt);
  CheckAmount(Owner, u"Der Nachlass", D.Amt);
}

void CheckSum(const TGaebItem* Owner, std::u16string_view What, TWideCents C) {
  if (C >= -MaxCents && C <= MaxCents) return;
  throw Exception(OwnerName(Owner) + u": " + std::u16string(What) + u" " + CentsText(C) +
                  u" ist zu groß; Summen müssen unter 10.000.000.000.000.000 liegen.");
}

// Every amount the report prints for a sum: an area's sum line, or the bill's net total, and
// under a discount its steps.
void CheckSteps(const TGaebItem* Owner, const TDiscount& D, const TWideSteps& S) {
  const bool Bill = Owner == nullptr;
  if (!D.Any()) {
    CheckSum(Owner, Bill ? u"Die Gesamtsumme netto" : u"Die Summe", S.Final);
    return;
  }
  CheckSum(Owner, Bill ? u"Die Zwischensumme" : u"Die Summe", S.Sum);
  CheckSum(Owner, u"Der Nachlass", S.ByPcnt);
  CheckSum(Owner, Bill ? u"Die Gesamtsumme netto" : u"Die Summe nach Nachlass", S.Final);
}

} // namespace

// In document order, so the message names the first item the user would find in the file;
// without recursion, like every walk of the tree. The sums come last: by then every amount
// that makes them is known to be in range.
void CheckAmounts(const TGaebDoc& Doc) {
  CheckDiscount(nullptr, Doc.Discount);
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
    if (Item.Kind == gkBereich) CheckDiscount(&Item, Item.Discount);
    if (!Item.Children.empty()) Stack.push_back({&Item.Children, 0}); // invalidates F
  }
  const TWideCents Sum = SumItems(Doc.Items, [](const TGaebItem& Area, const TWideSteps& S) {
    CheckSteps(&Area, Area.Discount, S);
  });
  CheckSteps(nullptr, Doc.Discount, ApplyDiscount(Doc.Discount, Sum));
}

bool ReadNumber(const TGaebItem* Owner, std::u16string_view What, std::u16string_view Text,
                TNumberParser Parse, double& V) {
  if (Parse(Text, V)) return true;
  const std::u16string_view T = Trim(Text);
  if (T.empty()) return false;
  // The message shows what stands where the number should be, not a whole page of it.
  constexpr std::size_t MaxShown = 40;
  std::u16string Shown(T.substr(0, MaxShown));
  if (T.size() > MaxShown) {
    if (Shown.back() >= 0xD800 && Shown.back() <= 0xDBFF) Shown.pop_back();
    Shown += u"\u2026";
  }
  throw Exception(OwnerName(Owner) + u": " + std::u16string(What) + u" \u201E" + Shown +
                  u"\u201C ist keine gültige Zahl.");
}

} // namespace quendal
