#pragma once
// Helpers of the layout and page tests: texts and pictures built in code, layout lines shown as
// text, the content lines a page should hold written from positions measured from the top of
// the page (as the report places things), a fixed clock, and the PDF tools that read the
// written files back.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "ReportTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfClock.h"
#include "pdf/PngTestUtil.h"
#include "report/GaebPdf.h"

namespace quendal::test {

using TA = TReportTestAccess;

inline constexpr TRunStyle Plain{};
inline constexpr TRunStyle Bold{rsBold};
inline constexpr TRunStyle Italic{rsItalic};
inline constexpr TRunStyle Underlined{rsUnderline};

// ---------------------------------------------------------------- texts and pictures

inline TRichPara Para(std::initializer_list<TRun> Runs) { return TRichPara{Runs, ikNone, {}, 0, 0}; }
inline TRichPara Para(std::u16string Text) { return Para({TRun{std::move(Text), Plain}}); }
inline TRichPara PicturePara(TImageKind Kind, Bytes Data, float W = 0, float H = 0) {
  return TRichPara{{}, Kind, std::move(Data), W, H};
}

// ---------------------------------------------------------------- layout lines as text

// "text 11.52 [1.1] 100 'Hallo ' | 127.5 b'Welt'": kind, height, the ordinal number in
// brackets when there is one, then every segment with its x, its style letters (b, i, u) and
// its text. A picture line shows its index, x, width and height instead of segments.
inline std::string Show(const TLL& L) {
  static const char* const Kinds[] = {"text", "head", "image", "qty", "gap", "sum", "total", "row"};
  std::string S = std::string(Kinds[L.Kind]) + " " + PdfNum(L.H);
  if (!L.OZ.empty()) S += " [" + Utf16ToUtf8(L.OZ) + "]";
  if (L.Kind == lkImage)
    S += " #" + std::to_string(L.Img) + " " + PdfNum(L.ImgX) + " " + PdfNum(L.ImgW) + "x" +
         PdfNum(L.ImgH);
  for (std::size_t I = 0; I < L.Segs.size(); ++I) {
    const TSeg& G = L.Segs[I];
    S += (I == 0 ? " " : " | ") + PdfNum(G.X) + " ";
    if (G.Style.Has(rsBold)) S += "b";
    if (G.Style.Has(rsItalic)) S += "i";
    if (G.Style.Has(rsUnderline)) S += "u";
    S += "'" + Utf16ToUtf8(G.Text) + "'";
  }
  return S;
}

inline std::vector<std::string> Show(const TLines& Lines) {
  std::vector<std::string> R;
  for (const TLL& L : Lines) R.push_back(Show(L));
  return R;
}

// ---------------------------------------------------------------- expected content lines

// Fonts as the content stream names them: /F1 regular, /F2 bold, /F3 italic, /F4 bold italic.
enum TF { F1 = 1, F2, F3, F4 };

// A y measured from the top edge as the PDF's y, the way the writer turns one into the other.
inline std::string PdfY(double Top) {
  return PdfNum(static_cast<float>(841.89 - static_cast<double>(static_cast<float>(Top))));
}

// Text drawn at X with its baseline at Top; Esc is the string body as written (octal escapes
// for the bytes above 126, "\(" for a parenthesis).
inline std::vector<std::string> Txt(int Font, double Size, double X, double Top,
                                    const std::string& Esc, double Gray = 0) {
  std::vector<std::string> R;
  if (Gray > 0) R.push_back(PdfNum(float(Gray)) + " g");
  R.push_back("BT /F" + std::to_string(Font) + " " + PdfNum(float(Size)) + " Tf " +
              PdfNum(float(X)) + " " + PdfY(Top) + " Td (" + Esc + ") Tj ET");
  if (Gray > 0) R.push_back("0 g");
  return R;
}

// Right-aligned text: Units is the text's advance width in 1/1000 of the size, added up by
// hand from the font's widths; the text starts that far left of XRight.
inline std::vector<std::string> TxtRight(int Font, double Size, double XRight, double Top,
                                         const std::string& Esc, int Units, double Gray = 0) {
  const auto W = static_cast<float>(Units * static_cast<double>(float(Size)) / 1000.0);
  const auto X = static_cast<float>(static_cast<double>(float(XRight)) - static_cast<double>(W));
  return Txt(Font, Size, X, Top, Esc, Gray);
}

inline std::string Rule(double X1, double Top1, double X2, double Top2, double Width, double Gray) {
  return PdfNum(float(Gray)) + " G " + PdfNum(float(Width)) + " w " + PdfNum(float(X1)) + " " +
         PdfY(Top1) + " m " + PdfNum(float(X2)) + " " + PdfY(Top2) + " l S 0 G";
}

inline std::string Band(double X, double Top, double W, double H, double Gray) {
  return PdfNum(float(Gray)) + " g " + PdfNum(float(X)) + " " + PdfY(Top + H) + " " +
         PdfNum(float(W)) + " " + PdfNum(float(H)) + " re f 0 g";
}

inline std::string Pic(int Index, double X, double Top, double W, double H) {
  return "q " + PdfNum(float(W)) + " 0 0 " + PdfNum(float(H)) + " " + PdfNum(float(X)) + " " +
         PdfY(Top + H) + " cm /Im" + std::to_string(Index) + " Do Q";
}

// Joins the pieces of an expected stream: single lines and groups of lines alike.
struct TExpect {
  std::vector<std::string> Lines;
  TExpect& operator<<(const std::string& L) {
    Lines.push_back(L);
    return *this;
  }
  TExpect& operator<<(const std::vector<std::string>& L) {
    Lines.insert(Lines.end(), L.begin(), L.end());
    return *this;
  }
  operator std::vector<std::string>() const { return Lines; }
};

inline std::vector<std::string> SplitLines(const std::string& Content) {
  std::vector<std::string> R;
  std::istringstream In(Content);
  for (std::string L; std::getline(In, L);) R.push_back(L);
  return R;
}

// The content lines of one page, from line First on.
inline std::vector<std::string> PageLines(const TPdfDocument& Pdf, int Page, std::size_t First = 0) {
  std::vector<std::string> All = SplitLines(Pdf.Page(Page).Content);
  if (First >= All.size()) return {};
  return {All.begin() + static_cast<std::ptrdiff_t>(First), All.end()};
}

// Compares line by line, so a failure names the first line that differs.
inline void ExpectLines(const std::vector<std::string>& Got, const std::vector<std::string>& Want) {
  for (std::size_t I = 0; I < std::min(Got.size(), Want.size()); ++I)
    ASSERT_EQ(Got[I], Want[I]) << "content line " << I;
  ASSERT_EQ(Got.size(), Want.size()) << "number of content lines";
}

// The page header as it should be drawn, from its texts (escaped) and the advance widths of the
// right-aligned ones (1/1000 of the size, bold 9 for the right title, regular 7.5 for "Stand:",
// bold 7.5 for the price captions). An empty left title or date draws nothing. "Menge" in bold
// is 3167 wide.
struct THeader {
  std::string Left{};
  std::string Right{};
  int RightUnits = 0;
  std::string Phase{};
  std::string Stand{};
  int StandUnits = 0;
  std::string Cur = "EUR";
  int EPUnits = 4389;  // "EP [EUR]"
  int GPUnits = 4500;  // "GP [EUR]"
};

inline std::vector<std::string> HeaderLines(const THeader& H) {
  TExpect E;
  if (!H.Left.empty()) E << Txt(F2, 9, 45, 30, H.Left);
  E << TxtRight(F2, 9, 550, 30, H.Right, H.RightUnits) << Txt(F1, 7.5, 45, 41, H.Phase, 0.4);
  if (!H.Stand.empty()) E << TxtRight(F1, 7.5, 550, 41, H.Stand, H.StandUnits, 0.4);
  E << Rule(45, 46, 550, 46, 0.8, 0) << Txt(F2, 7.5, 45, 59, "OZ", 0.3)
    << Txt(F2, 7.5, 100, 59, "Leistungsbeschreibung", 0.3) << TxtRight(F2, 7.5, 352, 59, "Menge", 3167, 0.3)
    << Txt(F2, 7.5, 358, 59, "ME", 0.3) << TxtRight(F2, 7.5, 455, 59, "EP [" + H.Cur + "]", H.EPUnits, 0.3)
    << TxtRight(F2, 7.5, 550, 59, "GP [" + H.Cur + "]", H.GPUnits, 0.3) << Rule(45, 63, 550, 63, 0.3, 0.5);
  return E;
}

// The footer of page I of N: the (shortened) source name, escaped, followed by the tail with the
// date of Feb1st2025; "Seite 1 von 2" and its kin are 5837 wide at 7.5.
inline std::vector<std::string> FooterLines(const std::string& Name, int I, int N) {
  const std::string Tail =
      "   \\267   erstellt am 01.02.2025 mit Quendal der Velmor IT Holmtal GmbH";
  const std::string Page = "Seite " + std::to_string(I) + " von " + std::to_string(N);
  EXPECT_LT(N, 10) << "page texts of one digit only";
  return TExpect{} << Rule(45, 801.89, 550, 801.89, 0.3, 0.5) << Txt(F1, 7, 45, 811.89, Name + Tail, 0.4)
                   << TxtRight(F1, 7.5, 550, 811.89, Page, 5837, 0.25);
}

// A text as the name of a parameterised test: letters and digits kept, everything else "_".
inline std::string AsTestName(std::string S) {
  for (char& C : S)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return S;
}

// ---------------------------------------------------------------- the clock

// Fixes the report's clock at T in UTC for the life of the object, so footers show a known date.
class TFixedClock {
public:
  explicit TFixedClock(std::time_t T) {
    if (const char* Old = std::getenv("TZ")) FOldTZ = Old, FHadTZ = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    SetPdfClock(T);
  }
  ~TFixedClock() {
    SetPdfClock(0);
    if (FHadTZ) ::setenv("TZ", FOldTZ.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  TFixedClock(const TFixedClock&) = delete;
  TFixedClock& operator=(const TFixedClock&) = delete;

private:
  std::string FOldTZ;
  bool FHadTZ = false;
};

// 1 February 2025, 12:00 UTC.
inline constexpr std::time_t Feb1st2025 = 1738411200;

// ---------------------------------------------------------------- the tools

// qpdf's verdict on a file: empty when it finds neither an error nor a warning.
inline std::string QpdfProblems(const std::filesystem::path& File) {
  std::string Out;
  const int Rc = RunCommand("qpdf --check " + Quote(File), Out);
  if (Rc != 0 || Out.find("WARNING") != std::string::npos || Out.find("ERROR") != std::string::npos)
    return "qpdf exit " + std::to_string(Rc) + ":\n" + Out;
  return {};
}

// The text of every page as pdftotext -layout reads it, each run of white space one blank.
inline std::vector<std::string> PdfPagesText(const std::filesystem::path& File) {
  std::vector<std::string> Pages;
  std::string Page;
  for (char Ch : PdfToText(File, "-layout")) {
    if (Ch == '\f') {  // the end of every page
      Pages.push_back(Page);
      Page.clear();
    } else if (Ch == ' ' || Ch == '\n' || Ch == '\t' || Ch == '\r') {
      if (!Page.empty() && Page.back() != ' ') Page += ' ';
    } else {
      Page += Ch;
    }
  }
  return Pages;
}

} // namespace quendal::test
