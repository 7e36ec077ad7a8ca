#include "gaeb/GaebRtf.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "gaeb/GaebCodepage.h"

namespace quendal {

namespace {

bool IsAsciiLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsHexDigit(char16_t C) {
  return IsDigit(C) || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}

// Exact comparison of a control word with an ASCII literal.
bool Is(std::u16string_view Word, std::string_view Lit) {
  return Word.size() == Lit.size() && std::equal(Word.begin(), Word.end(), Lit.begin());
}

// Lower-case, sorted, so the list can be searched by halving.
constexpr std::string_view SkippedDestinations[] = {
    "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "blipuid",
    "colorschememapping", "colortbl", "comment", "datastore", "doccomm", "docvar",
    "expandedcolortbl", "fchars", "filetbl", "fldinst", "fonttbl", "footer", "footerf",
    "footerl", "footerr", "footnote", "generator", "header", "headerf", "headerl", "headerr",
    "info", "keywords", "latentstyles", "lchars", "listoverridetable", "listtable", "mmathpr",
    "nonshppict", "objdata", "operator", "pgdsctbl", "pn", "pntxta", "pntxtb", "private",
    "revtbl", "rsidtbl", "shpinst", "stylesheet", "subject", "template", "themedata", "title",
    "userprops", "wgrffmtfilter", "xmlnstbl"};
// Adding an entry means raising this count and keeping the list sorted, or the binary search below
// misses words.
static_assert(std::size(SkippedDestinations) == 54);
static_assert(std::is_sorted(std::begin(SkippedDestinations), std::end(SkippedDestinations)));

} // namespace

bool IsSkippedDestination(std::u16string_view Word) {
  if (Word.size() > 20) return false; // longer than any entry
  std::string Lower;
  for (char16_t C : Word) {
    // A non-ASCII character cannot match any entry.
    if (C > 0x7F) return false;
    Lower += char(AsciiLower(C));
  }
  return std::binary_search(std::begin(SkippedDestinations), std::end(SkippedDestinations),
                            std::string_view(Lower));
}

int HexDigitValue(char16_t Ch) {
  if (Ch >= u'0' && Ch <= u'9') return Ch - u'0';
  if (Ch >= u'A' && Ch <= u'F') return Ch - u'A' + 10;
  if (Ch >= u'a' && Ch <= u'f') return Ch - u'a' + 10;
  return 0;
}

TRtfParser::TRtfParser() { SetAnsiCodePage(1252); }

TRtfParser::~TRtfParser() = default;

void TRtfParser::SetAnsiCodePage(std::int32_t CodePage) { FAnsiCodePage = CodePage; }

char16_t TRtfParser::AnsiChar(std::uint8_t Byte) {
  if (FAnsiMapPage != FAnsiCodePage) {
    FAnsiMap = &CodePageByteMap(FAnsiCodePage);
    FAnsiMapPage = FAnsiCodePage;
  }
  return (*FAnsiMap)[Byte];
}

// All state is reset here, so one parser can run Parse repeatedly.
TRichParas TRtfParser::Parse(std::u16string_view ARtf) {
  FS = ARtf;
  FLen = ARtf.size();
  FP = 0;
  FDepth = 0;
  FPendingSkip = 0;
  FSt = TRtfState();
  FStack.clear();
  FPictKind = ikNone;
  FPictData.clear();
  FPictHalf = false;
  TRichBuilder Builder;
  FB = &Builder;
  struct TReset {
    TRtfParser* P;
    // Clears FB when Parse leaves, by return or exception, so no pointer to the local builder
    // outlives it.
    ~TReset() { P->FB = nullptr; }
  } Reset{this};

  while (FP < FLen) {
    const char16_t C = FS[FP];
    switch (C) {
    case u'{':
      FStack.push_back(FSt);
      ++FDepth;
      ++FP;
      break;
    case u'}':
      // Only the group that holds \pict ends the picture: in "{\pict ...}" the "{" raises FDepth
      // to 1, \pict stores 1 in FPictDepth, and the matching "}" sees depth 1; inner groups
      // inherit dPict but sit deeper.
      if (FSt.Dest == dPict && FDepth == FPictDepth) FinishPicture();
      // A surplus "}" keeps the current state and only lowers FDepth.
      if (!FStack.empty()) {
        FSt = FStack.back();
        FStack.pop_back();
      }
      --FDepth;
      ++FP;
      break;
    case u'\\':
      ParseControl();
      break;
    // Raw NUL, CR and LF are not content; line breaks come from \par or an escaped newline.
    case u'\0':
    case u'\r':
    case u'\n':
      ++FP;
      break;
    default:
      HandleChar(C);
      ++FP;
      break;
    }
  }
  return Builder.Build();
}

void TRtfParser::ParseControl() {
  ++FP; // the backslash
  if (FP >= FLen) return;
  const char16_t C = FS[FP];
  if (IsAsciiLetter(C)) {
    const std::size_t Start = FP;
    while (FP < FLen && IsAsciiLetter(FS[FP])) ++FP;
    const std::u16string_view Word = FS.substr(Start, FP - Start);
    bool HasParam = false;
    bool Negative = false;
    // A minus counts only before a digit; otherwise it stays for the text.
    if (FP + 1 < FLen && FS[FP] == u'-' && IsDigit(FS[FP + 1])) {
      Negative = true;
      ++FP;
    }
    // Unsigned arithmetic: a long digit run wraps around instead of overflowing.
    std::uint32_t Value = 0;
    while (FP < FLen && IsDigit(FS[FP])) {
      Value = Value * 10u + std::uint32_t(FS[FP] - u'0');
      HasParam = true;
      ++FP;
    }
    if (Negative) Value = 0u - Value;
    // One space after a control word is its delimiter, not text.
    if (FP < FLen && FS[FP] == u' ') ++FP;
    HandleControlWord(Word, HasParam, HasParam ? std::int32_t(Value) : 0);
    return;
  }

  ++FP; // the control symbol
  switch (C) {
  case u'\\':
  case u'{':
  case u'}':
    HandleChar(C);
    break;
  case u'\r':
  case u'\n':
    // A backslash before a newline is a paragraph break.
    HandleControlWord(u"par", false, 0);
    break;
  case u'\'':
    // With fewer than two characters left, the escape yields nothing and the rest is read as text.
    if (FLen - FP >= 2) {
      const char16_t H = FS[FP], L = FS[FP + 1];
      FP += 2;
      // A malformed pair maps byte 0x3F ('?' in ASCII) through the code page.
      const int Byte = IsHexDigit(H) && IsHexDigit(L) ? HexDigitValue(H) * 16 + HexDigitValue(L)
                                                      : 0x3F;
      HandleChar(AnsiChar(std::uint8_t(Byte)));
    }
    break;
  case u'*':
    // Marks the whole group ignorable; nested groups inherit dSkip, so "{\*\x{\pict ...}}" yields
    // nothing.
    FSt.Dest = dSkip;
    break;
  case u'_':
    HandleChar(u'-');
    break;
  case u'~':
    HandleChar(u'\u00A0');
    break;
  default:
    break;
  }
}

// Skips binary data after \bin. A negative count skips nothing, so the
// position never moves backwards; a count past the end ends the text.
void TRtfParser::SkipBinary(std::int32_t Count) {
  if (Count <= 0) return;
  const std::size_t N = std::size_t(Count);
  // Compared with the remaining length rather than adding first, so FP + N cannot overflow.
  FP = N >= FLen - FP ? FLen : FP + N;
}

void TRtfParser::HandleControlWord(std::u16string_view Word, bool HasParam, std::int32_t Param) {
  // "\b" and "\b1" switch on, "\b0" switches off.
  const bool ParamOn = !HasParam || Param != 0;

  // In skipped groups only \bin matters, so binary bytes there are not mistaken for braces.
  if (FSt.Dest == dSkip) {
    if (Is(Word, "bin")) SkipBinary(Param);
    return;
  }

  // Inside a picture every other word, \par included, is ignored.
  if (FSt.Dest == dPict) {
    if (Is(Word, "pngblip")) FPictKind = ikPng;
    else if (Is(Word, "jpegblip")) FPictKind = ikJpeg;
    else if (Is(Word, "picwgoal")) FPicWGoal = Param;
    else if (Is(Word, "pichgoal")) FPicHGoal = Param;
    else if (Is(Word, "picscalex")) FScaleX = Param;
    else if (Is(Word, "picscaley")) FScaleY = Param;
    else if (Is(Word, "bin")) SkipBinary(Param);
    return;
  }

  auto SetStyle = [&](TRunStyleItem Item, bool On) {
    if (On) FSt.Style.Include(Item);
    else FSt.Style.Exclude(Item);
  };

  // Checked first, so these destinations are dropped even without a preceding \*.
  if (IsSkippedDestination(Word)) {
    FSt.Dest = dSkip;
  } else if (Is(Word, "pict")) {
    FSt.Dest = dPict;
    FPictDepth = FDepth;
    FPictKind = ikNone;
    FPictData.clear();
    FPictHalf = false;
    FPicWGoal = 0;
    FPicHGoal = 0;
    FScaleX = 100;
    FScaleY = 100;
  } else if (Is(Word, "pntext") || Is(Word, "listtext")) {
    FSt.Dest = dPnText;
  } else if (Is(Word, "ansicpg")) {
    // Takes effect for later \' escapes; AnsiChar reloads the map on its next call.
    SetAnsiCodePage(Param);
  } else if (Is(Word, "par") || Is(Word, "line") || Is(Word, "sect") || Is(Word, "page") ||
             Is(Word, "row")) {
    FB->EndPara();
  } else if (Is(Word, "tab") || Is(Word, "cell") || Is(Word, "nestcell")) {
    // Table cell ends become tabs.
    HandleChar(u'\t');
  } else if (Is(Word, "b")) {
    SetStyle(rsBold, ParamOn);
  } else if (Is(Word, "i")) {
    SetStyle(rsItalic, ParamOn);
  } else if (Is(Word, "ul") || Is(Word, "ulw") || Is(Word, "uld") || Is(Word, "uldb")) {
    SetStyle(rsUnderline, ParamOn);
  } else if (Is(Word, "ulnone")) {
    SetStyle(rsUnderline, false);
  } else if (Is(Word, "plain")) {
    FSt.Style = TRunStyle();
    FSt.Hidden = false;
  } else if (Is(Word, "v")) {
    FSt.Hidden = ParamOn;
  } else if (Is(Word, "u")) {
    // A negative parameter stands for code + 65536; the low 16 bits are the same.
    HandleChar(char16_t(std::uint32_t(Param) & 0xFFFFu));
    FPendingSkip = FSt.UcSkip;
  } else if (Is(Word, "uc")) {
    FSt.UcSkip = Param;
  } else if (Is(Word, "bullet")) {
    HandleChar(u'\u2022');
  } else if (Is(Word, "endash")) {
    HandleChar(u'\u2013');
  } else if (Is(Word, "emdash")) {
    HandleChar(u'\u2014');
  } else if (Is(Word, "lquote")) {
    HandleChar(u'\u2018');
  } else if (Is(Word, "rquote")) {
    HandleChar(u'\u2019');
  } else if (Is(Word, "ldblquote")) {
    HandleChar(u'\u201C');
  } else if (Is(Word, "rdblquote")) {
    HandleChar(u'\u201D');
  } else if (Is(Word, "enspace") || Is(Word, "emspace") || Is(Word, "qmspace")) {
    HandleChar(u' ');
  }
}

void TRtfParser::HandleChar(char16_t Ch) {
  if (FPendingSkip >= 1) {
    --FPendingSkip;
    return;
  }
  switch (FSt.Dest) {
  case dNormal:
    // Hidden text is dropped only here; list text ignores the flag.
    if (!FSt.Hidden) FB->AddText(std::u16string_view(&Ch, 1), FSt.Style);
    break;
  case dPict:
    // Non-hex characters such as spaces and line breaks are ignored: "89 50" gives the bytes 0x89
    // and 0x50.
    if (IsHexDigit(Ch)) {
      const auto V = std::uint8_t(HexDigitValue(Ch));
      if (FPictHalf) FPictData.back() = std::uint8_t(FPictData.back() | V);
      else FPictData.push_back(std::uint8_t(V << 4));
      FPictHalf = !FPictHalf;
    }
    break;
  case dPnText:
    // Bullet glyphs of symbol fonts, as they arrive through the code page.
    if (Ch == u'\u00B7' || Ch == u'\u00A7' || Ch == u'\u00D8' || Ch == u'\u00FC') Ch = u'\u2022';
    else if (Ch == u'\t') Ch = u' ';
    FB->AddText(std::u16string_view(&Ch, 1), FSt.Style);
    break;
  case dSkip:
    break;
  }
}

void TRtfParser::FinishPicture() {
  if (FPictHalf) FPictData.pop_back(); // an odd last digit
  if (FPictKind != ikNone && !FPictData.empty()) {
    float W = 0, H = 0;
    // Goals are in twips: \picwgoal2880 with \picscalex50 gives 2880 / 20 * 50 / 100 = 72 points.
    // Without both goals the size stays 0.
    if (FPicWGoal > 0 && FPicHGoal > 0) {
      W = float(static_cast<long double>(FPicWGoal) / 20 * FScaleX / 100);
      H = float(static_cast<long double>(FPicHGoal) / 20 * FScaleY / 100);
    }
    FB->AddImage(FPictKind, std::move(FPictData), W, H);
  }
  // Reassigned after the move so the vector is in a known empty state.
  FPictData = std::vector<std::uint8_t>();
  FPictHalf = false;
  FPictKind = ikNone;
}

TRichParas RtfToParas(std::u16string_view S) {
  TRtfParser Parser;
  return Parser.Parse(S);
}

// ---------------------------------------------------------------------------
// Field texts

TRichParas PlainTextToParas(std::u16string_view S) {
  TRichBuilder B;
  std::size_t Start = 0;
  while (true) {
    // CRLF counts as one break, a lone CR or LF as one each; text ending in a break gets a final
    // empty line, and an empty string one empty line.
    std::size_t End = S.find_first_of(u"\r\n", Start);
    if (End == std::u16string_view::npos) End = S.size();
    B.AddText(TrimRight(S.substr(Start, End - Start)), {});
    B.EndPara();
    if (End >= S.size()) break;
    if (S[End] == u'\r' && End + 1 < S.size() && S[End + 1] == u'\n') ++End;
    Start = End + 1;
  }
  return B.Build();
}

namespace {

// The code of an entity name, 0 when there is none. Names are at most ten
// characters, so the numbers are short; values above 65535 are cut off early.
std::uint32_t EntityCode(std::u16string_view Name) {
  if (!Name.empty() && Name[0] == u'#') {
    // "#x41" is read as hex, "#65" as decimal; "#x" alone has no digits and gives 0.
    const bool Hex = Name.size() >= 2 && (Name[1] == u'x' || Name[1] == u'X');
    const std::u16string_view Digits = Name.substr(Hex ? 2 : 1);
    if (Digits.empty()) return 0;
    std::uint32_t V = 0;
    for (char16_t C : Digits) {
      if (Hex ? !IsHexDigit(C) : !IsDigit(C)) return 0;
      // HexDigitValue also serves decimal digits, since 0-9 map alike.
      V = V * (Hex ? 16u : 10u) + std::uint32_t(HexDigitValue(C));
      // Stopping above 65535 also keeps V from overflowing on long digit runs.
      if (V > 0xFFFF) return 0;
    }
    return V;
  }
  if (SameTextAscii(Name, u"amp")) return u'&';
  if (SameTextAscii(Name, u"lt")) return u'<';
  if (SameTextAscii(Name, u"gt")) return u'>';
  if (SameTextAscii(Name, u"quot")) return u'"';
  if (SameTextAscii(Name, u"apos")) return u'\'';
  if (SameTextAscii(Name, u"nbsp")) return 0xA0;
  return 0;
}

} // namespace

std::u16string DecodeEntities(std::u16string_view S) {
  if (S.find(u'&') == std::u16string_view::npos) return std::u16string(S);
  std::u16string R;
  R.reserve(S.size());
  std::size_t I = 0;
  const std::size_t N = S.size();
  while (I < N) {
    const char16_t C = S[I];
    if (C != u'&') {
      R += C;
      ++I;
      continue;
    }
    std::size_t J = I + 1;
    while (J < N && J - I <= 10 && S[J] != u';' && S[J] != u'&' && S[J] != u' ') ++J;
    if (J < N && S[J] == u';') {
      const std::uint32_t Code = EntityCode(S.substr(I + 1, J - I - 1));
      // Code 0 (unknown name or "&#0;") keeps the '&' literally and goes on after it, so "&foo;"
      // stays as written.
      if (Code >= 1 && Code <= 0xFFFF) {
        R += char16_t(Code);
        I = J + 1;
        continue;
      }
    }
    R += u'&';
    ++I;
  }
  return R;
}

TRichParas TextToParas(std::u16string_view S) {
  const std::u16string_view Rest = TrimLeft(S);
  // RTF is parsed from the trimmed start, while plain text is decoded untrimmed, so its leading
  // white space stays.
  if (StartsTextAscii(Rest, u"{\\rtf")) return RtfToParas(Rest);
  return PlainTextToParas(DecodeEntities(S));
}

} // namespace quendal
