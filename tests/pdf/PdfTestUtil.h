#pragma once
// Helpers shared by the PDF writer tests: fixtures, inflating, and pages as a PDF reader
// renders them; the command-line PDF tools run through TestTools.h.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestTools.h"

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

} // namespace quendal::test
