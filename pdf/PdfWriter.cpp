#include "pdf/PdfWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/FontWidths.h"
#include "pdf/PdfClock.h"
#include "pdf/Lookup3.h"
#include "pdf/NumFormat.h"
#include "pdf/PngDecode.h"

namespace quendal {

namespace {

const std::int16_t* WidthTable(TPdfFont Font) {
  return (Font == pfBold || Font == pfBoldItalic) ? HelveticaBoldWidths : HelveticaWidths;
}

// Sum of the table widths of the code units (1/1000 of the font size); control codes add 0.
std::int64_t WidthUnits(std::u16string_view S, const std::int16_t* Table) {
  std::int64_t Sum = 0;
  for (char16_t C : S) {
    const std::uint8_t B = CharToCp1252(C);
    if (B >= 32) Sum += Table[B - 32];
  }
  return Sum;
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

std::vector<std::uint8_t> ZlibCompress(const std::uint8_t* Data, std::size_t Size) {
  uLongf OutLen = compressBound(static_cast<uLong>(Size));
  std::vector<std::uint8_t> Out(OutLen);
  const int Rc = compress2(Out.data(), &OutLen, Data, static_cast<uLong>(Size), Z_DEFAULT_COMPRESSION);
  if (Rc != Z_OK) {
    if (Rc == Z_MEM_ERROR) throw std::bad_alloc();
    throw Exception(u"Die Daten konnten nicht komprimiert werden (zlib-Fehler " +
                    Utf8ToUtf16(std::to_string(Rc)) + u").");
  }
  Out.resize(OutLen);
  return Out;
}

std::u16string SystemReason(int Err) {
  switch (Err) {
  case EACCES:
  case EPERM: return u"Zugriff verweigert.";
  case ENOENT: return u"Der Ordner existiert nicht.";
  case ENOTDIR: return u"Ein Teil des Pfades ist kein Ordner.";
  case EISDIR: return u"Der Pfad ist ein Ordner.";
  case EROFS: return u"Das Dateisystem ist schreibgeschützt.";
  case ENOSPC: return u"Auf dem Datenträger ist nicht genug Speicherplatz frei.";
  case EDQUOT: return u"Das Speicherkontingent ist erschöpft.";
  case ENAMETOOLONG: return u"Der Dateiname ist zu lang.";
  case EBUSY:
  case ETXTBSY: return u"Die Datei wird von einem anderen Programm verwendet.";
  case EFBIG: return u"Die Datei wird zu groß.";
  case EIO: return u"Ein-/Ausgabefehler.";
  default: break;
  }
  return u"Systemfehler " + Utf8ToUtf16(std::to_string(Err)) + u" (" +
         Utf8ToUtf16(std::strerror(Err)) + u").";
}

// Creates or empties the file and writes Bytes. Nothing half-written stays behind: a failed
// write removes the file again.
void WriteWholeFile(const std::u16string& FileName, const std::vector<std::uint8_t>& Bytes) {
  const std::string Path = Utf16ToUtf8(FileName);
  const int Fd = Path.empty() ? -1 : ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Fd < 0) {
    const int Err = Path.empty() ? ENOENT : errno;
    throw EFCreateError(u"Die Datei \u201E" + FileName + u"\u201C kann nicht erstellt werden: " +
                        SystemReason(Err));
  }
  std::size_t Done = 0;
  int Err = 0;
  while (Done < Bytes.size()) {
    const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      Err = errno;
      break;
    }
    if (N == 0) {
      Err = EIO;
      break;
    }
    Done += static_cast<std::size_t>(N);
  }
  struct stat St {};
  const bool Regular = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  if (::close(Fd) != 0 && Err == 0 && errno != EINTR) Err = errno;
  if (Err != 0) {
    if (Regular) ::unlink(Path.c_str());  // never a device or pipe the user named
    throw Exception(u"Die Datei \u201E" + FileName +
                    u"\u201C konnte nicht vollständig geschrieben werden: " + SystemReason(Err));
  }
}

std::string LocalTimestamp() {
  const std::tm Tm = LocalTime(PdfClockNow());
  char Buf[32];
  std::strftime(Buf, sizeof Buf, "%Y%m%d%H%M%S", &Tm);
  return Buf;
}

// The output buffer of one save with the offsets of its objects.
class TFileBuffer {
public:
  std::vector<std::uint8_t> Bytes;
  std::vector<std::uint64_t> Offsets;  // entry n - 1: offset of object n

  void BeginObj(std::int64_t N) {
    while (static_cast<std::int64_t>(Offsets.size()) < N) Offsets.push_back(0);
    Offsets[static_cast<std::size_t>(N - 1)] = Bytes.size();
    WriteAscii(Int(N) + " 0 obj\n");
  }
  void WriteAscii(std::string_view S) { Bytes.insert(Bytes.end(), S.begin(), S.end()); }
  void WriteBytes(const std::vector<std::uint8_t>& B) { Bytes.insert(Bytes.end(), B.begin(), B.end()); }
};

std::string JsAction(std::u16string_view Script) {
  return "<< /S /JavaScript /JS (" + PdfTextString(Script) + ") >>";
}

} // namespace

std::string PdfNum(float Value) {
  return FormatFloatAscii(u"0.###", static_cast<double>(Value), InvariantFormat);
}

namespace {

// One byte of a literal string: control and non-ASCII bytes as three octal digits, the
// delimiters and the backslash behind a backslash.
void AppendEscaped(std::string& R, std::uint8_t B) {
  if (B < 0x20 || B >= 0x7F) {
    R.push_back('\\');
    R.push_back(static_cast<char>('0' + (B >> 6)));
    R.push_back(static_cast<char>('0' + ((B >> 3) & 7)));
    R.push_back(static_cast<char>('0' + (B & 7)));
  } else {
    if (B == '(' || B == ')' || B == '\\') R.push_back('\\');
    R.push_back(static_cast<char>(B));
  }
}

} // namespace

std::string PdfEscape(std::u16string_view Text) {
  std::string R;
  R.reserve(Text.size());
  for (char16_t C : Text) AppendEscaped(R, CharToCp1252(C));
  return R;
}

std::string PdfTextString(std::u16string_view Text) {
  const TBytes B = EncodeCp1252(Text);
  bool Misread = false;
  for (std::uint8_t C : B) Misread = Misread || (C >= 0x7F && C <= 0xA0) || C == 0xAD;
  if (!Misread) return PdfEscape(Text);
  // The same characters as UTF-16BE with a byte-order mark.
  std::string R = "\\376\\377";
  for (std::uint8_t C : B) {
    const char16_t U = Cp1252ByteToChar(C);
    AppendEscaped(R, static_cast<std::uint8_t>(U >> 8));
    AppendEscaped(R, static_cast<std::uint8_t>(U & 0xFF));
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

std::int32_t TPdfDocument::AddPage() {
  FPages.push_back(std::make_unique<TPdfPage>());
  FCur = FPages.back().get();
  return PageCount() - 1;
}

void TPdfDocument::SelectPage(std::int32_t Index) {
  if (Index < 0 || Index >= PageCount())
    throw std::out_of_range("page index " + std::to_string(Index) + " out of range");
  FCur = FPages[static_cast<std::size_t>(Index)].get();
}

TPdfPage& TPdfDocument::CurrentPage() {
  if (FCur == nullptr) AddPage();
  return *FCur;
}

void TPdfDocument::AddContent(std::string_view Line) {
  std::string& C = CurrentPage().Content;
  C.append(Line);
  C.push_back('\n');
}

void TPdfDocument::TextOut(float X, float Y, std::u16string_view S, TPdfFont Font, float Size,
                           float Gray, bool Underline) {
  if (S.empty()) return;
  if (Gray > 0) AddContent(Num(Gray) + " g");
  AddContent("BT /F" + Int(static_cast<int>(Font) + 1) + " " + Num(Size) + " Tf " + Num(X) + " " +
             Num(Sub(PageHeight, Y)) + " Td (" + PdfEscape(S) + ") Tj ET");
  if (Gray > 0) AddContent("0 g");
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
  AddContent(Num(Gray) + " G " + Num(Width) + " w " + Num(X1) + " " + Num(Sub(PageHeight, Y1)) +
             " m " + Num(X2) + " " + Num(Sub(PageHeight, Y2)) + " l S 0 G");
}

void TPdfDocument::FillRect(float X, float Y, float W, float H, float Gray) {
  AddContent(Num(Gray) + " g " + Num(X) + " " + Num(Sub(PageHeight, Y, H)) + " " + Num(W) + " " +
             Num(H) + " re f 0 g");
}

void TPdfDocument::DrawImage(std::int32_t Index, float X, float Y, float W, float H) {
  TPdfPage& P = CurrentPage();
  bool Listed = false;
  for (std::int32_t I : P.Images) Listed = Listed || I == Index;
  if (!Listed) P.Images.push_back(Index);
  AddContent("q " + Num(W) + " 0 0 " + Num(H) + " " + Num(X) + " " + Num(Sub(PageHeight, Y, H)) +
             " cm /Im" + Int(Index) + " Do Q");
}

TPdfField& TPdfDocument::AddTextField(std::u16string_view Name, float X, float Y, float W, float H) {
  CurrentPage();
  auto F = std::make_unique<TPdfField>();
  F->Name = Name;
  F->Page = static_cast<std::int32_t>(
      std::find_if(FPages.begin(), FPages.end(), [&](const auto& P) { return P.get() == FCur; }) -
      FPages.begin());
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
  std::int64_t Units = WidthUnits(S, Table);
  if (!(UnitsToPoints(Units, Size) > MaxW)) return std::u16string(S);
  // Shorten one code unit at a time; the width of R + "…" is kept as a running sum.
  const std::int64_t Ellipsis = Table[0x85 - 32];
  std::size_t Len = S.size();
  while (Len > 0 && UnitsToPoints(Units + Ellipsis, Size) > MaxW) {
    const std::uint8_t B = CharToCp1252(S[Len - 1]);
    if (B >= 32) Units -= Table[B - 32];
    --Len;
  }
  std::u16string R(TrimRight(S.substr(0, Len)));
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
    for (std::size_t I = 0; I < FImages.size(); ++I) {
      if (FImages[I]->Key == Key) {
        PxW = FImages[I]->Width;
        PxH = FImages[I]->Height;
        return static_cast<std::int32_t>(I);
      }
    }
    auto Img = std::make_unique<TPdfImage>();
    Img->Key = std::move(Key);
    bool Ok = false;
    if (Kind == ikPng) Ok = LoadPng(Data, *Img);
    else if (Kind == ikJpeg) Ok = LoadJpeg(Data, *Img);
    if (!Ok) return -1;
    FImages.push_back(std::move(Img));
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

bool TPdfDocument::LoadPng(const std::vector<std::uint8_t>& Data, TPdfImage& Img) {
  std::int32_t W = 0, H = 0;
  std::vector<std::uint8_t> Pixels;
  if (!DecodePng(Data, W, H, Pixels)) return false;
  if (W <= 0 || H <= 0 ||
      Pixels.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3)
    return false;
  Img.Width = W;
  Img.Height = H;
  Img.ColorSpace = u"/DeviceRGB";
  Img.Filter = u"/FlateDecode";
  Img.Data = ZlibCompress(Pixels.data(), Pixels.size());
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

std::vector<std::uint8_t> TPdfDocument::BuildFile(std::string_view CreationDate) const {
  const auto NI = static_cast<std::int64_t>(FImages.size());
  const auto NF = static_cast<std::int64_t>(FFields.size());
  const auto NP = static_cast<std::int64_t>(FPages.size());
  const std::int64_t W0 = 8 + NI;
  const std::int64_t P0 = 8 + NI + 2 * NF;
  const std::int64_t Size = P0 + 2 * NP;

  TFileBuffer F;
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
  F.WriteAscii("<< /Title (" + PdfTextString(Title) + ") /Subject (" + PdfTextString(Subject) +
               ") /Creator (" + PdfTextString(Creator) + ") /Producer (Quendal) /CreationDate (D:" +
               std::string(CreationDate) + ") >>\nendobj\n");

  for (std::int64_t I = 0; I < NI; ++I) {
    const TPdfImage& Img = *FImages[static_cast<std::size_t>(I)];
    F.BeginObj(8 + I);
    F.WriteAscii("<< /Type /XObject /Subtype /Image /Width " + Int(Img.Width) + " /Height " +
                 Int(Img.Height) + " /ColorSpace " + Ascii(Img.ColorSpace) +
                 " /BitsPerComponent 8 /Filter " + Ascii(Img.Filter) + " " + Ascii(Img.Extra) +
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
    std::string Annots;
    for (std::int64_t J = 0; J < NF; ++J)
      if (FFields[static_cast<std::size_t>(J)]->Page == I) Annots += Int(W0 + J) + " 0 R ";
    if (!Annots.empty()) S += " /Annots [" + Annots + "]";
    S += " /Contents " + Int(P0 + 2 * I + 1) + " 0 R >>\nendobj\n";
    F.WriteAscii(S);

    F.BeginObj(P0 + 2 * I + 1);
    const auto Z = ZlibCompress(reinterpret_cast<const std::uint8_t*>(Pg.Content.data()),
                                Pg.Content.size());
    F.WriteAscii("<< /Length " + Int(static_cast<std::int64_t>(Z.size())) +
                 " /Filter /FlateDecode >>\nstream\n");
    F.WriteBytes(Z);
    F.WriteAscii("\nendstream\nendobj\n");
  }

  const std::uint64_t XrefPos = F.Bytes.size();
  std::string X = "xref\n0 " + Int(Size) + "\n0000000000 65535 f\r\n";
  for (std::uint64_t Off : F.Offsets) {
    char Entry[32];
    std::snprintf(Entry, sizeof Entry, "%.10llu 00000 n\r\n", static_cast<unsigned long long>(Off));
    X += Entry;
  }
  F.WriteAscii(X);
  F.WriteAscii("trailer\n<< /Size " + Int(Size) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
               std::to_string(XrefPos) + "\n%%EOF\n");
  return std::move(F.Bytes);
}

void TPdfDocument::SaveToFile(const std::u16string& FileName) {
  if (FPages.empty()) AddPage();
  WriteWholeFile(FileName, BuildFile(LocalTimestamp()));
}

} // namespace quendal
