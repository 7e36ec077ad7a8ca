#include "pdf/PdfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <stdexcept>
#include <utility>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/NumFormat.h"
#include "pdf/Compose.h"
#include "pdf/FontWidths.h"
#include "pdf/PdfClock.h"
#include "pdf/Lookup3.h"
#include "pdf/PdfOutput.h"
#include "pdf/PngDecode.h"
#include "pdf/PngPassThrough.h"
#include "pdf/PrintedForm.h"

namespace quendal {

namespace {

const std::int16_t* WidthTable(TPdfFont Font) {
  return (Font == pfBold || Font == pfBoldItalic) ? HelveticaBoldWidths : HelveticaWidths;
}

// The width of a code-page byte in a table; control codes have none.
std::int64_t ByteWidth(std::uint8_t B, const std::int16_t* Table) { return B >= 32 ? Table[B - 32] : 0; }

// The width of one code unit of a printable text as printed (pdf/PrintedForm).
std::int64_t CharUnits(char16_t C, const std::int16_t* Table) {
  std::int64_t Sum = 0;
  for (char B : PrintedBytes(C)) Sum += ByteWidth(static_cast<std::uint8_t>(B), Table);
  return Sum;
}

// The widths of the characters U+0000 to U+00FF, which carry almost all text, looked up
// directly.
struct TLatin1Widths {
  std::int16_t Regular[256], Bold[256];
  TLatin1Widths() {
    for (int C = 0; C < 256; ++C) {
      Regular[C] = static_cast<std::int16_t>(CharUnits(static_cast<char16_t>(C), HelveticaWidths));
      Bold[C] = static_cast<std::int16_t>(CharUnits(static_cast<char16_t>(C), HelveticaBoldWidths));
    }
  }
};

// Sum of the table widths of the code units of a printable text (1/1000 of the font size);
// control codes add 0.
std::int64_t PrintableUnits(std::u16string_view S, const std::int16_t* Table) {
  static const TLatin1Widths Latin1;
  const std::int16_t* Direct = Table == HelveticaBoldWidths ? Latin1.Bold : Latin1.Regular;
  std::int64_t Sum = 0;
  for (char16_t C : S) Sum += C < 256 ? Direct[C] : CharUnits(C, Table);
  return Sum;
}

// The width of a text as printed.
std::int64_t WidthUnits(std::u16string_view S, const std::int16_t* Table) {
  std::u16string Buf;
  return PrintableUnits(PrintableView(S, Buf), Table);
}

float UnitsToPoints(std::int64_t Units, float Size) {
  return static_cast<float>(static_cast<double>(Units) * static_cast<double>(Size) / 1000.0);
}

// Coordinates are computed in double precision and stored as single before they are written.
float Sub(float A, float B) { return static_cast<float>(static_cast<double>(A) - B); }
float Sub(float A, float B, float C) {
  return static_cast<float>(static_cast<double>(A) - B - C);
}

std::string Num(float V) { return PdfNum(V); }
std::string Int(std::int64_t V) { return std::to_string(V); }

std::string Ascii(std::u16string_view S) {
  std::string R;
  R.reserve(S.size());
  for (char16_t C : S) R.push_back(static_cast<char>(C & 0xFF));
  return R;
}

static_assert(PdfCompressionLevel == Z_DEFAULT_COMPRESSION && FastPictureLevel == Z_BEST_SPEED);

// A zlib failure other than running out of memory, which is raised as such.
[[noreturn]] void ThrowZlibError(int Rc) {
  if (Rc == Z_MEM_ERROR) throw std::bad_alloc();
  throw Exception(u"Die Daten konnten nicht komprimiert werden (zlib-Fehler " +
                  Utf8ToUtf16(std::to_string(Rc)) + u").");
}

// Compresses Data into the front of Out and returns the compressed length. Out only ever
// grows, so one buffer serves every page of a file without being allocated and cleared anew.
std::size_t ZlibCompress(const std::uint8_t* Data, std::size_t Size, std::vector<std::uint8_t>& Out) {
  uLongf OutLen = compressBound(static_cast<uLong>(Size));
  if (Out.size() < OutLen) Out.resize(OutLen);
  const int Rc = compress2(Out.data(), &OutLen, Data, static_cast<uLong>(Size), PdfCompressionLevel);
  if (Rc != Z_OK) ThrowZlibError(Rc);
  return OutLen;
}

// Compresses a PNG picture's rows as the decoder hands them out, so that only the compressed
// image is ever kept. It declines a picture whose pixels the document's bound no longer allows
// and counts the pixels of every row it gets in Spent, so a picture that fails costs only what
// was decoded of it. The rows go through one zlib stream at the picture's level, which gives
// the same bytes as compressing the whole picture at once; short rows are gathered first, so
// that a picture of many tiny rows does not pay a zlib call per row.
class TDeflatedRows : public TPngRowSink {
public:
  TDeflatedRows(std::vector<std::uint8_t>& AOut, std::int64_t AAllowed, std::int64_t& ASpent)
      : Out(AOut), Allowed(AAllowed), Spent(ASpent) {}
  ~TDeflatedRows() override {
    if (Ready) deflateEnd(&Z);
  }
  TDeflatedRows(const TDeflatedRows&) = delete;
  TDeflatedRows& operator=(const TDeflatedRows&) = delete;

  std::int32_t W = 0, H = 0;

  bool Start(std::int32_t AW, std::int32_t AH) override {
    if (std::int64_t(AW) * AH > Allowed) return false;
    const int Rc = deflateInit(&Z, PictureCompressionLevel(AW, AH));
    if (Rc != Z_OK) ThrowZlibError(Rc);
    Ready = true;
    W = AW;
    H = AH;
    return true;
  }

  void Row(const std::uint8_t* Rgb) override {
    Spent += W;
    const std::size_t N = static_cast<std::size_t>(W) * 3;
    if (Gathered + N > GatherSize) Deflate(Gather.get(), std::exchange(Gathered, 0), Z_NO_FLUSH);
    if (N > GatherSize) {
      Deflate(Rgb, N, Z_NO_FLUSH);
      return;
    }
    std::memcpy(Gather.get() + Gathered, Rgb, N);
    Gathered += N;
  }

  // Ends the stream; the output keeps no more room than the compressed bytes take.
  void Finish() {
    Deflate(Gather.get(), std::exchange(Gathered, 0), Z_FINISH);
    Out.shrink_to_fit();
  }

private:
  std::vector<std::uint8_t>& Out;
  const std::int64_t Allowed;
  std::int64_t& Spent;
  z_stream Z{};
  bool Ready = false;
  static constexpr std::size_t GatherSize = 65536;
  std::unique_ptr<std::uint8_t[]> Gather{new std::uint8_t[GatherSize]};
  std::size_t Gathered = 0;

  // Deflates Size bytes, until they are taken (and, when finishing, the stream is ended).
  // Size stays below 2^32: a row holds at most 3 x 10^8 bytes under the decoder's pixel limit.
  void Deflate(const std::uint8_t* Data, std::size_t Size, int Flush) {
    Z.next_in = const_cast<Bytef*>(Data);
    Z.avail_in = static_cast<uInt>(Size);
    std::uint8_t Chunk[65536];
    for (;;) {
      Z.next_out = Chunk;
      Z.avail_out = sizeof Chunk;
      const int Rc = deflate(&Z, Flush);
      if (Rc == Z_STREAM_ERROR) ThrowZlibError(Rc);
      Out.insert(Out.end(), Chunk, Chunk + (sizeof Chunk - Z.avail_out));
      if (Flush == Z_FINISH ? Rc == Z_STREAM_END : Z.avail_out != 0) return;
    }
  }
};

std::string LocalTimestamp() {
  const std::tm Tm = LocalTime(PdfClockNow());
  char Buf[32];
  std::strftime(Buf, sizeof Buf, "%Y%m%d%H%M%S", &Tm);
  return Buf;
}

// The bytes of one save on their way to the file, with the offsets of the objects. They go
// out whenever a megabyte has gathered, so the whole file is never held in memory.
class TFileBuffer {
public:
  explicit TFileBuffer(TPdfOutput& AOut) : Out(AOut) { Bytes.reserve(Chunk + Chunk / 4); }

  std::vector<std::uint64_t> Offsets;  // entry n - 1: offset of object n

  std::uint64_t Pos() const { return Done + Bytes.size(); }
  void BeginObj(std::int64_t N) {
    while (static_cast<std::int64_t>(Offsets.size()) < N) Offsets.push_back(0);
    Offsets[static_cast<std::size_t>(N - 1)] = Pos();
    WriteAscii(Int(N) + " 0 obj\n");
  }
  void WriteAscii(std::string_view S) {
    Bytes.insert(Bytes.end(), S.begin(), S.end());
    if (Bytes.size() >= Chunk) Flush();
  }
  void WriteBytes(std::span<const std::uint8_t> B) {
    Bytes.insert(Bytes.end(), B.begin(), B.end());
    if (Bytes.size() >= Chunk) Flush();
  }
  void Flush() {
    Out.Write(Bytes.data(), Bytes.size());
    Done += Bytes.size();
    Bytes.clear();
  }

private:
  static constexpr std::size_t Chunk = 1 << 20;
  TPdfOutput& Out;
  std::vector<std::uint8_t> Bytes;
  std::uint64_t Done = 0;
};

std::string JsAction(std::u16string_view Script) {
  return "<< /S /JavaScript /JS (" + PdfTextString(Script) + ") >>";
}

} // namespace

namespace {

// PdfNum appended to Out. Every single-precision value times 1000 is exact in double precision
// (24 + 10 significant bits), so rounding that product to a whole number rounds the exact value
// to thousandths, halves away from zero, as the general formatter does; only values beyond
// what fits a 64-bit integer, and non-numbers, take the general formatter.
void AppendNum(std::string& Out, float Value) {
  const double Milli = std::round(static_cast<double>(Value) * 1000.0);
  if (!(std::fabs(Milli) < 1e18)) {
    Out += FormatFloatAscii(u"0.###", static_cast<double>(Value), InvariantFormat);
    return;
  }
  auto N = static_cast<std::int64_t>(Milli);
  if (N < 0) {
    Out.push_back('-');  // never "-0": a negative value that rounds to zero has N == 0
    N = -N;
  }
  char Buf[24];
  char* P = std::to_chars(Buf, Buf + sizeof Buf, N / 1000).ptr;
  if (int Frac = static_cast<int>(N % 1000); Frac != 0) {
    *P++ = '.';
    *P++ = static_cast<char>('0' + Frac / 100);
    Frac %= 100;
    if (Frac != 0) {
      *P++ = static_cast<char>('0' + Frac / 10);
      Frac %= 10;
      if (Frac != 0) *P++ = static_cast<char>('0' + Frac);
    }
  }
  Out.append(Buf, P);
}

} // namespace

std::string PdfNum(float Value) {
  std::string R;
  AppendNum(R, Value);
  return R;
}

namespace {

// One byte of a literal string, written at P: control and non-ASCII bytes as three octal
// digits, the delimiters and the backslash behind a backslash. Returns the end.
char* PutEscaped(char* P, std::uint8_t B) {
  if (B < 0x20 || B >= 0x7F) {
    *P++ = '\\';
    *P++ = static_cast<char>('0' + (B >> 6));
    *P++ = static_cast<char>('0' + ((B >> 3) & 7));
    *P++ = static_cast<char>('0' + (B & 7));
  } else {
    if (B == '(' || B == ')' || B == '\\') *P++ = '\\';
    *P++ = static_cast<char>(B);
  }
  return P;
}

void AppendEscaped(std::string& R, std::uint8_t B) {
  char Buf[4];
  R.append(Buf, PutEscaped(Buf, B));
}

// The ASCII characters that a literal string holds as they are.
constexpr auto PlainAscii = [] {
  std::array<bool, 128> T{};
  for (int C = 0x20; C < 0x7F; ++C) T[C] = C != '(' && C != ')' && C != '\\';
  return T;
}();

// Most text is printable ASCII that stands for itself and skips the code page. Room for the
// longest escape of every character is made first, and what is left over cut off at the end.
// The text is written in its printed form (pdf/PrintedForm).
void AppendEscaped(std::string& R, std::u16string_view Text) {
  std::u16string Buf;
  Text = PrintableView(Text, Buf);
  const std::size_t At = R.size();
  R.resize(At + 4 * Text.size());
  char* P = R.data() + At;
  for (char16_t C : Text) {
    if (C < 0x80 && PlainAscii[C]) {
      *P++ = static_cast<char>(C);
      continue;
    }
    const std::string_view Bytes = PrintedBytes(C);
    if (Bytes.size() > 1) {
      // A form of several bytes (a stand-in, a base form) needs more room than was made for
      // its one character.
      const auto Done = static_cast<std::size_t>(P - R.data());
      R.resize(R.size() + 4 * (Bytes.size() - 1));
      P = R.data() + Done;
    }
    for (char B : Bytes) P = PutEscaped(P, static_cast<std::uint8_t>(B));
  }
  R.resize(static_cast<std::size_t>(P - R.data()));
}

// One content line, built in place at the end of a page's content: pieces of operator text,
// numbers by PdfNum and escaped texts, ended by a line feed when it goes out of scope.
class TContentLine {
public:
  explicit TContentLine(std::string& Content) : C(Content) {}
  ~TContentLine() { C.push_back('\n'); }
  TContentLine(const TContentLine&) = delete;
  TContentLine& operator=(const TContentLine&) = delete;

  TContentLine& operator<<(std::string_view S) {
    C.append(S);
    return *this;
  }
  TContentLine& operator<<(float V) {
    AppendNum(C, V);
    return *this;
  }
  TContentLine& operator<<(std::int64_t V) {
    char Buf[24];
    C.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, V).ptr);
    return *this;
  }
  TContentLine& Escaped(std::u16string_view S) {
    AppendEscaped(C, S);
    return *this;
  }

private:
  std::string& C;
};

} // namespace

std::string PdfEscape(std::u16string_view Text) {
  std::string R;
  R.reserve(Text.size());
  AppendEscaped(R, Text);
  return R;
}

std::string PdfTextString(std::u16string_view Text) {
  std::u16string Buf;
  const std::u16string_view P = ComposedView(Text, Buf);
  // One byte per character where PDFDocEncoding reads the byte as that very character.
  const bool OneByte = std::all_of(P.begin(), P.end(), [](char16_t C) {
    return C < 0x7F || (C > 0xA0 && C <= 0xFF && C != 0xAD);
  });
  if (OneByte) return PdfEscape(P);
  // Otherwise the characters themselves as UTF-16BE with a byte-order mark.
  std::string R = "\\376\\377";
  for (char16_t C : P) {
    AppendEscaped(R, static_cast<std::uint8_t>(C >> 8));
    AppendEscaped(R, static_cast<std::uint8_t>(C & 0xFF));
  }
  return R;
}

std::u16string PictureKey(const std::vector<std::uint8_t>& Data) {
  static const char Hex[] = "0123456789ABCDEF";
  const std::uint32_t H = hashlittle(Data.data(), Data.size(), 0);
  std::u16string Key = Utf8ToUtf16(std::to_string(Data.size()));
  Key.push_back(u':');
  for (int Shift = 28; Shift >= 0; Shift -= 4) Key.push_back(static_cast<char16_t>(Hex[(H >> Shift) & 15]));
  return Key;
}

TPdfDocument::TPdfDocument() = default;
TPdfDocument::~TPdfDocument() = default;

void TPdfDocument::LeaveCurrentPage() {
  // A page's content grows by doubling; what it does not use is given back when drawing moves
  // on, as all pages are held until the file is written.
  if (FCur != nullptr) FCur->Content.shrink_to_fit();
}

std::int32_t TPdfDocument::AddPage() {
  FPages.push_back(std::make_unique<TPdfPage>());
  LeaveCurrentPage();
  FCur = FPages.back().get();
  FCurIndex = PageCount() - 1;
  return FCurIndex;
}

void TPdfDocument::SelectPage(std::int32_t Index) {
  if (Index < 0 || Index >= PageCount())
    throw std::out_of_range("page index " + std::to_string(Index) + " out of range");
  if (FCurIndex != Index) LeaveCurrentPage();
  FCur = FPages[static_cast<std::size_t>(Index)].get();
  FCurIndex = Index;
}

TPdfPage& TPdfDocument::CurrentPage() {
  if (FCur == nullptr) AddPage();
  return *FCur;
}

std::string& TPdfDocument::Content() { return CurrentPage().Content; }

void TPdfDocument::TextOut(float X, float Y, std::u16string_view S, TPdfFont Font, float Size,
                           float Gray, bool Underline) {
  if (S.empty()) return;
  if (Gray > 0) TContentLine(Content()) << Gray << " g";
  {
    TContentLine L(Content());
    L << "BT /F" << std::int64_t{Font + 1} << " " << Size << " Tf " << X << " "
      << Sub(PageHeight, Y) << " Td (";
    L.Escaped(S) << ") Tj ET";
  }
  if (Gray > 0) TContentLine(Content()) << "0 g";
  if (Underline) {
    const auto RuleY = static_cast<float>(static_cast<double>(Y) + 0.13 * Size);
    const auto RuleW = static_cast<float>(0.05 * Size);
    const auto X2 = static_cast<float>(static_cast<double>(X) + TextWidth(TrimRight(S), Font, Size));
    Line(X, RuleY, X2, RuleY, RuleW, Gray);
  }
}

void TPdfDocument::TextRight(float XRight, float Y, std::u16string_view S, TPdfFont Font,
                             float Size, float Gray) {
  TextOut(Sub(XRight, TextWidth(S, Font, Size)), Y, S, Font, Size, Gray, false);
}

void TPdfDocument::TextCenter(float XCenter, float Y, std::u16string_view S, TPdfFont Font,
                              float Size, float Gray) {
  const auto X = static_cast<float>(static_cast<double>(XCenter) - TextWidth(S, Font, Size) / 2.0);
  TextOut(X, Y, S, Font, Size, Gray, false);
}

void TPdfDocument::Line(float X1, float Y1, float X2, float Y2, float Width, float Gray) {
  TContentLine(Content()) << Gray << " G " << Width << " w " << X1 << " " << Sub(PageHeight, Y1)
                          << " m " << X2 << " " << Sub(PageHeight, Y2) << " l S 0 G";
}

void TPdfDocument::FillRect(float X, float Y, float W, float H, float Gray) {
  TContentLine(Content()) << Gray << " g " << X << " " << Sub(PageHeight, Y, H) << " " << W << " "
                          << H << " re f 0 g";
}

void TPdfDocument::DrawImage(std::int32_t Index, float X, float Y, float W, float H) {
  TPdfPage& P = CurrentPage();
  bool Listed = false;
  for (std::int32_t I : P.Images) Listed = Listed || I == Index;
  if (!Listed) P.Images.push_back(Index);
  TContentLine(P.Content) << "q " << W << " 0 0 " << H << " " << X << " " << Sub(PageHeight, Y, H)
                          << " cm /Im" << std::int64_t{Index} << " Do Q";
}

TPdfField& TPdfDocument::AddTextField(std::u16string_view Name, float X, float Y, float W, float H) {
  CurrentPage();
  auto F = std::make_unique<TPdfField>();
  F->Name = Name;
  F->Page = FCurIndex;
  F->X = X;
  F->Y = Y;
  F->W = W;
  F->H = H;
  F->FontSize = 9;
  FFields.push_back(std::move(F));
  return *FFields.back();
}

float TPdfDocument::TextWidth(std::u16string_view S, TPdfFont Font, float Size) {
  return UnitsToPoints(WidthUnits(S, WidthTable(Font)), Size);
}

std::u16string TPdfDocument::FitText(std::u16string_view S, TPdfFont Font, float Size, float MaxW) {
  const std::int16_t* Table = WidthTable(Font);
  // A text that does not fit is shortened as printed, in composed form, so that no letter
  // loses its mark and no character beyond the plane is cut in two.
  std::u16string Buf;
  const std::u16string_view P = PrintableView(S, Buf);
  std::int64_t Units = PrintableUnits(P, Table);
  if (!(UnitsToPoints(Units, Size) > MaxW)) return std::u16string(S);
  // Shorten one code unit at a time; the width of R + "…" is kept as a running sum.
  const std::int64_t Ellipsis = Table[0x85 - 32];
  std::size_t Len = P.size();
  while (Len > 0 && UnitsToPoints(Units + Ellipsis, Size) > MaxW) {
    Units -= CharUnits(P[Len - 1], Table);
    --Len;
  }
  std::u16string R(TrimRight(P.substr(0, Len)));
  R.push_back(u'\u2026');
  return R;
}

std::int32_t TPdfDocument::AddImage(TImageKind Kind, const std::vector<std::uint8_t>& Data,
                                    std::int32_t& PxW, std::int32_t& PxH) {
  PxW = 0;
  PxH = 0;
  if (Data.empty()) return -1;
  try {
    std::u16string Key = PictureKey(Data);
    if (const auto It = FImageByKey.find(Key); It != FImageByKey.end()) {
      PxW = FImages[static_cast<std::size_t>(It->second)]->Width;
      PxH = FImages[static_cast<std::size_t>(It->second)]->Height;
      return It->second;
    }
    if (HasFailed(Key, Kind, Data)) return -1;
    auto Img = std::make_unique<TPdfImage>();
    Img->Key = Key;
    bool Ok = false;
    try {
      if (Kind == ikPng) Ok = LoadPng(Data, *Img);
      else if (Kind == ikJpeg) Ok = LoadJpeg(Data, *Img);
    } catch (...) {
      Ok = false;
    }
    if (!Ok) {
      Img.reset();  // its memory first: remembering the failure needs a copy of the bytes
      if (Kind == ikPng || Kind == ikJpeg) RememberFailure(std::move(Key), Kind, Data);
      return -1;
    }
    FImages.push_back(std::move(Img));
    FImageByKey.emplace(std::move(Key), ImageCount() - 1);
    PxW = FImages.back()->Width;
    PxH = FImages.back()->Height;
    return ImageCount() - 1;
  } catch (...) {
    // A picture that cannot be used is shown as a placeholder text, never as an error.
    PxW = 0;
    PxH = 0;
    return -1;
  }
}

bool TPdfDocument::HasFailed(const std::u16string& Key, TImageKind Kind,
                             const std::vector<std::uint8_t>& Data) const {
  const auto It = FFailed.find(Key);
  if (It == FFailed.end()) return false;
  for (const TFailedPicture& F : It->second)
    if (F.Kind == Kind && F.Data == Data) return true;
  return false;
}

void TPdfDocument::RememberFailure(std::u16string Key, TImageKind Kind,
                                   const std::vector<std::uint8_t>& Data) {
  FFailed[std::move(Key)].push_back(TFailedPicture{Kind, Data});
}

bool TPdfDocument::LoadPng(const std::vector<std::uint8_t>& Data, TPdfImage& Img) {
  const auto Bytes = static_cast<std::int64_t>(Data.size());
  // Every picture brings its own share of the bound, so a bill's pictures are judged by how
  // many pixels they declare for each byte the file spends on them.
  FPngBytes += Bytes;
  TPngInfo Png;
  if (!ReadPngInfo(Data, Png)) return false;
  if (std::int64_t(Png.Width) * Png.Height > PngPixelsBase + PngPixelsPerByte * Bytes) return false;
  if (PassesThrough(Png)) {
    std::size_t Length = 0;
    switch (CheckPngRows(Png, Length)) {
      case prBroken: return false;
      case prExact: LoadPngAsIs(Png, Length, Img); return true;
      case prSurplus: break;  // rows past the picture: decoded, so that no reader meets them
    }
  }
  const std::int64_t Bound = PixelBoundBase + PixelBoundPerByte * FPngBytes;
  TDeflatedRows Rows(Img.Data, Bound - FPngPixels, FPngPixels);
  if (!DecodePngRows(Png, Rows)) return false;
  Rows.Finish();
  Img.Width = Rows.W;
  Img.Height = Rows.H;
  Img.ColorSpace = u"/DeviceRGB";
  Img.Filter = u"/FlateDecode";
  return true;
}

bool TPdfDocument::LoadJpeg(const std::vector<std::uint8_t>& Data, TPdfImage& Img) {
  const std::size_t Len = Data.size();
  if (Len < 4 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
  auto U16 = [&](std::size_t P) { return static_cast<std::int32_t>((Data[P] << 8) | Data[P + 1]); };
  std::size_t Pos = 2;
  int Components = 0;
  while (Pos + 9 < Len) {
    if (Data[Pos] != 0xFF) return false;
    const std::uint8_t M = Data[Pos + 1];
    if (M == 0xFF) {
      Pos += 1;
    } else if (M >= 0xC0 && M <= 0xCF && M != 0xC4 && M != 0xC8 && M != 0xCC) {
      Img.Height = U16(Pos + 5);
      Img.Width = U16(Pos + 7);
      Components = Data[Pos + 9];
      break;
    } else if (M == 0x01 || (M >= 0xD0 && M <= 0xD8)) {
      Pos += 2;
    } else {
      Pos += 2 + static_cast<std::size_t>(U16(Pos + 2));
    }
  }
  switch (Components) {
  case 1: Img.ColorSpace = u"/DeviceGray"; break;
  case 3: Img.ColorSpace = u"/DeviceRGB"; break;
  case 4:
    Img.ColorSpace = u"/DeviceCMYK";
    Img.Extra = u"/Decode [1 0 1 0 1 0 1 0]";
    break;
  default: return false;
  }
  Img.Filter = u"/DCTDecode";
  Img.Data = Data;
  return Img.Width > 0 && Img.Height > 0;
}

void TPdfDocument::WriteFile(TPdfOutput& Out, std::string_view CreationDate) const {
  const auto NI = static_cast<std::int64_t>(FImages.size());
  const auto NF = static_cast<std::int64_t>(FFields.size());
  const auto NP = static_cast<std::int64_t>(FPages.size());
  const std::int64_t W0 = 8 + NI;
  const std::int64_t P0 = 8 + NI + 2 * NF;
  const std::int64_t Size = P0 + 2 * NP;

  TFileBuffer F(Out);
  F.WriteAscii("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

  F.BeginObj(1);
  if (NF == 0) {
    F.WriteAscii("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  } else {
    std::string Fields, Calc;
    for (std::int64_t J = 0; J < NF; ++J) {
      Fields += Int(W0 + J) + " 0 R ";
      if (!FFields[static_cast<std::size_t>(J)]->Calc.empty()) Calc += Int(W0 + J) + " 0 R ";
    }
    F.WriteAscii("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + Fields +
                 "] /NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >>" +
                 (Calc.empty() ? std::string() : " /CO [" + Calc + "]") + " >> >>\nendobj\n");
  }

  F.BeginObj(2);
  std::string Kids;
  for (std::int64_t I = 0; I < NP; ++I) Kids += Int(P0 + 2 * I) + " 0 R ";
  F.WriteAscii("<< /Type /Pages /Kids [" + Kids + "] /Count " + Int(NP) + " >>\nendobj\n");

  static const char* const FontNames[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                          "Helvetica-BoldOblique"};
  for (int I = 0; I < 4; ++I) {
    F.BeginObj(3 + I);
    F.WriteAscii(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + FontNames[I] +
                 " /Encoding /WinAnsiEncoding >>\nendobj\n");
  }

  F.BeginObj(7);
  // A control character in the title or subject would reach the reader as a byte that
  // PDFDocEncoding reads as an accent or not at all; it is a blank there, as on the pages.
  F.WriteAscii("<< /Title (" + PdfTextString(Blanked(Title)) + ") /Subject (" +
               PdfTextString(Blanked(Subject)) +
               ") /Creator (" + PdfTextString(Creator) + ") /Producer (Quendal) /CreationDate (D:" +
               std::string(CreationDate) + ") >>\nendobj\n");

  for (std::int64_t I = 0; I < NI; ++I) {
    const TPdfImage& Img = *FImages[static_cast<std::size_t>(I)];
    F.BeginObj(8 + I);
    F.WriteAscii("<< /Type /XObject /Subtype /Image /Width " + Int(Img.Width) + " /Height " +
                 Int(Img.Height) + " /ColorSpace " + Ascii(Img.ColorSpace) +
                 " /BitsPerComponent " + Int(Img.BitsPerComponent) + " /Filter " +
                 Ascii(Img.Filter) + " " + Ascii(Img.Extra) +
                 " /Length " + Int(static_cast<std::int64_t>(Img.Data.size())) + " >>\nstream\n");
    F.WriteBytes(Img.Data);
    F.WriteAscii("\nendstream\nendobj\n");
  }

  for (std::int64_t J = 0; J < NF; ++J) {
    const TPdfField& Fld = *FFields[static_cast<std::size_t>(J)];
    F.BeginObj(W0 + J);
    std::string S = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + PdfTextString(Fld.Name) +
                    ") /Rect [" + Num(Fld.X) + " " + Num(Sub(PageHeight, Fld.Y, Fld.H)) + " " +
                    Num(static_cast<float>(static_cast<double>(Fld.X) + Fld.W)) + " " +
                    Num(Sub(PageHeight, Fld.Y)) + "] /P " + Int(P0 + 2 * std::int64_t(Fld.Page)) +
                    " 0 R /F 4 /Q " + Int(Fld.Align) + " /DA (/Helv " + Num(Fld.FontSize) +
                    " Tf 0 g)";
    if (Fld.ReadOnly) S += " /Ff 1";
    if (!Fld.Value.empty()) S += " /V (" + PdfTextString(Fld.Value) + ")";
    if (Fld.Background) S += " /MK << /BG [0.88 0.93 1] >>";
    if (!Fld.Calc.empty() || !Fld.Format.empty() || !Fld.Keystroke.empty()) {
      S += " /AA <<";
      if (!Fld.Calc.empty()) S += " /C " + JsAction(Fld.Calc);
      if (!Fld.Format.empty()) S += " /F " + JsAction(Fld.Format);
      if (!Fld.Keystroke.empty()) S += " /K " + JsAction(Fld.Keystroke);
      S += " >>";
    }
    S += " /AP << /N " + Int(W0 + NF + J) + " 0 R >> >>\nendobj\n";
    F.WriteAscii(S);
  }

  for (std::int64_t J = 0; J < NF; ++J) {
    const TPdfField& Fld = *FFields[static_cast<std::size_t>(J)];
    F.BeginObj(W0 + NF + J);
    std::string T;
    if (Fld.Background) T += "0.88 0.93 1 rg 0 0 " + Num(Fld.W) + " " + Num(Fld.H) + " re f\n";
    T += "/Tx BMC\n";
    if (!Fld.Value.empty()) {
      const double Tw = TextWidth(Fld.Value, pfRegular, Fld.FontSize);
      std::string Tx;
      if (Fld.Align == 1) Tx = Num(static_cast<float>((static_cast<double>(Fld.W) - Tw) / 2));
      else if (Fld.Align == 2) Tx = Num(static_cast<float>((static_cast<double>(Fld.W) - 2) - Tw));
      else Tx = "2";
      const auto Ty = static_cast<float>((static_cast<double>(Fld.H) - 0.7 * Fld.FontSize) / 2);
      T += "q BT /Helv " + Num(Fld.FontSize) + " Tf 0 g " + Tx + " " + Num(Ty) + " Td (" +
           PdfEscape(Fld.Value) + ") Tj ET Q\n";
    }
    T += "EMC";
    F.WriteAscii("<< /Type /XObject /Subtype /Form /BBox [0 0 " + Num(Fld.W) + " " + Num(Fld.H) +
                 "] /Resources << /Font << /Helv 3 0 R >> >> /Length " +
                 Int(static_cast<std::int64_t>(T.size())) + " >>\nstream\n" + T +
                 "\nendstream\nendobj\n");
  }

  // The fields of every page in field order, found in one pass over the fields.
  std::vector<std::vector<std::int64_t>> PageFields(static_cast<std::size_t>(NP));
  for (std::int64_t J = 0; J < NF; ++J) {
    const std::int32_t Pg = FFields[static_cast<std::size_t>(J)]->Page;
    if (Pg >= 0 && Pg < NP) PageFields[static_cast<std::size_t>(Pg)].push_back(J);
  }

  std::vector<std::uint8_t> Z;
  for (std::int64_t I = 0; I < NP; ++I) {
    const TPdfPage& Pg = *FPages[static_cast<std::size_t>(I)];
    F.BeginObj(P0 + 2 * I);
    std::string S = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(PageWidth) + " " +
                    Num(PageHeight) +
                    "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >>";
    if (!Pg.Images.empty()) {
      S += " /XObject << ";
      for (std::int32_t K : Pg.Images) S += "/Im" + Int(K) + " " + Int(8 + std::int64_t(K)) + " 0 R ";
      S += ">>";
    }
    S += " >>";
    if (const auto& Fields = PageFields[static_cast<std::size_t>(I)]; !Fields.empty()) {
      S += " /Annots [";
      for (std::int64_t J : Fields) S += Int(W0 + J) + " 0 R ";
      S += "]";
    }
    S += " /Contents " + Int(P0 + 2 * I + 1) + " 0 R >>\nendobj\n";
    F.WriteAscii(S);

    F.BeginObj(P0 + 2 * I + 1);
    const std::size_t ZLen = ZlibCompress(reinterpret_cast<const std::uint8_t*>(Pg.Content.data()),
                                          Pg.Content.size(), Z);
    F.WriteAscii("<< /Length " + Int(static_cast<std::int64_t>(ZLen)) +
                 " /Filter /FlateDecode >>\nstream\n");
    F.WriteBytes(std::span(Z.data(), ZLen));
    F.WriteAscii("\nendstream\nendobj\n");
  }

  const std::uint64_t XrefPos = F.Pos();
  std::string X = "xref\n0 " + Int(Size) + "\n0000000000 65535 f\r\n";
  for (std::uint64_t Off : F.Offsets) {
    char Entry[32];
    std::snprintf(Entry, sizeof Entry, "%.10llu 00000 n\r\n", static_cast<unsigned long long>(Off));
    X += Entry;
  }
  F.WriteAscii(X);
  F.WriteAscii("trailer\n<< /Size " + Int(Size) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
               std::to_string(XrefPos) + "\n%%EOF\n");
  F.Flush();
}

void TPdfDocument::SaveToFile(const std::u16string& FileName) {
  if (FPages.empty()) AddPage();
  TPdfOutput Out(FileName);
  WriteFile(Out, LocalTimestamp());
  Out.Commit();
}

} // namespace quendal
