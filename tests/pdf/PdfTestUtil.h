#pragma once
// Helpers shared by the PDF writer tests: fixtures, inflating, and pages as a PDF reader
// renders them; the command-line PDF tools run through TestTools.h.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestTools.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"

namespace quendal::test {

inline TBytes ReadFixture(const std::string& Name) {
  return ReadBytes(std::filesystem::path(QUENDAL_TEST_DATA) / "pdf" / Name);
}

inline std::string AsString(const TBytes& B) { return std::string(B.begin(), B.end()); }

// Inflates a zlib stream; fails the test when it is not one complete stream.
inline std::string Inflate(const std::string& Z) {
  std::string Out;
  z_stream S{};
  inflateInit(&S);
  S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Z.data()));
  S.avail_in = static_cast<uInt>(Z.size());
  char Buf[4096];
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    S.next_out = reinterpret_cast<Bytef*>(Buf);
    S.avail_out = sizeof Buf;
    Rc = inflate(&S, Z_NO_FLUSH);
    Out.append(Buf, sizeof Buf - S.avail_out);
    if (Rc == Z_BUF_ERROR && S.avail_in == 0) break;
  }
  EXPECT_EQ(Rc, Z_STREAM_END) << "not a complete zlib stream";
  EXPECT_EQ(S.avail_in, 0u) << "bytes after the zlib stream";
  inflateEnd(&S);
  return Out;
}

struct TRgb {
  int R, G, B;
};

// One page rendered at 72 dpi (one pixel per point) by a PDF reader, Poppler's pdftoppm or
// MuPDF's mutool; At gives the colour at caller (X, Y).
class TRendered {
public:
  enum TReader { rdPoppler, rdMupdf };

  bool Load(const std::filesystem::path& Pdf, const TTempDir& T, int Page = 1,
            TReader Reader = rdPoppler) {
    std::string Out;
    const std::string Ppm = (T / "page.ppm").string();
    const std::string No = std::to_string(Page);
    const std::string Cmd =
        Reader == rdPoppler
            ? "pdftoppm -r 72 -f " + No + " -l " + No + " -singlefile " + Quote(Pdf) + " " +
                  Quote(T / "page")
            : "mutool draw -q -r 72 -c rgb -F pnm -o " + Quote(Ppm) + " " + Quote(Pdf) + " " + No;
    if (RunCommand(Cmd, Out) != 0) return false;
    const std::string P = AsString(ReadBytes(Ppm));
    std::size_t Pos = 0;
    auto Next = [&]() {
      while (Pos < P.size() && std::isspace(static_cast<unsigned char>(P[Pos]))) ++Pos;
      const std::size_t S = Pos;
      while (Pos < P.size() && !std::isspace(static_cast<unsigned char>(P[Pos]))) ++Pos;
      return P.substr(S, Pos - S);
    };
    if (Next() != "P6") return false;
    W = std::stoi(Next());
    H = std::stoi(Next());
    Next();
    Pixels = P.substr(Pos + 1);
    return Pixels.size() == static_cast<std::size_t>(W) * H * 3;
  }
  TRgb At(int X, int Y) const {
    const std::size_t I = (static_cast<std::size_t>(Y) * W + X) * 3;
    return {static_cast<unsigned char>(Pixels[I]), static_cast<unsigned char>(Pixels[I + 1]),
            static_cast<unsigned char>(Pixels[I + 2])};
  }

private:
  int W = 0, H = 0;
  std::string Pixels;
};

inline void ExpectNear(TRgb Got, TRgb Want, int Tol, const char* What) {
  EXPECT_NEAR(Got.R, Want.R, Tol) << What;
  EXPECT_NEAR(Got.G, Want.G, Tol) << What;
  EXPECT_NEAR(Got.B, Want.B, Tol) << What;
}

// ---------------------------------------------------------------- printed texts

// A text and what a reader finds where it is printed.
struct TPrintedText {
  std::u16string Text, Printed;
};

// Text is written, measured and shortened exactly as Printed: what fits is what is printed.
inline void ExpectPrintedAs(const TPrintedText& T) {
  EXPECT_EQ(PdfEscape(T.Text), PdfEscape(T.Printed));
  for (TPdfFont F : {pfRegular, pfBold})
    EXPECT_EQ(TPdfDocument::TextWidth(T.Text, F, 9), TPdfDocument::TextWidth(T.Printed, F, 9));
  const float W = TPdfDocument::TextWidth(T.Printed + u"\u2026", pfRegular, 9);
  EXPECT_EQ(PdfEscape(TPdfDocument::FitText(T.Text + u"zzzz", pfRegular, 9, W)),
            PdfEscape(T.Printed + u"\u2026"));
}

// Each text drawn on a line of its own between "x " and " 1" is read back by pdftotext as its
// printed form, in order. The reader may leave out or add narrow blanks beside a sign, so
// blanks are not compared. The caller makes sure that pdftotext is there.
inline void ExpectReaderFinds(const std::vector<TPrintedText>& Texts) {
  TTempDir T;
  TPdfDocument Pdf;
  Pdf.AddPage();
  float Y = 100;
  for (const TPrintedText& P : Texts) {
    Pdf.TextOut(100, Y, u"x " + P.Text + u" 1", pfRegular, 9, 0, false);
    Y += 12;
  }
  const auto File = T / "printed.pdf";
  Pdf.SaveToFile(Utf8ToUtf16(File.string()));
  std::string Out;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 -layout " + Quote(File) + " -", Out, false), 0);
  auto NoBlanks = [](std::string S) {
    std::erase(S, ' ');
    return S;
  };
  Out = NoBlanks(Out);
  std::size_t At = 0;
  for (const TPrintedText& P : Texts) {
    const std::string Want = NoBlanks("x" + Utf16ToUtf8(P.Printed) + "1\n");
    const std::size_t Found = Out.find(Want, At);
    ASSERT_NE(Found, std::string::npos) << Want;
    At = Found + Want.size();
  }
}

// pdfinfo's account of a file (in UTF-8) holds each of the lines Want.
inline void ExpectInfo(const std::filesystem::path& File, std::initializer_list<const char*> Want) {
  std::string Out;
  ASSERT_EQ(RunCommand("pdfinfo -enc UTF-8 " + Quote(File), Out), 0) << Out;
  for (const char* W : Want) EXPECT_NE(Out.find(W), std::string::npos) << W << "\n" << Out;
}

} // namespace quendal::test
