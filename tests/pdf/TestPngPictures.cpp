// PNG pictures in the PDF document: a picture a PDF reader can take as it is goes in unchanged,
// and readers show the same pixels whichever way a picture went in; the others are compressed
// row by row into exactly the bytes of the whole picture compressed at once, kept at their
// compressed size, tried only once when they fail, and decoded only within the document's
// pixel bound; a picture that declares far more pixels than its bytes can hold is refused, and
// so is one that breaks the PNG format's rules.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"
#include "pdf/PngTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// The whole decoded picture compressed in one call at the level for its size.
Bytes CompressedAtOnce(const Bytes& Png) {
  std::int32_t W = 0, H = 0;
  Bytes Pixels;
  EXPECT_TRUE(DecodePng(Png, W, H, Pixels));
  uLongf Len = compressBound(static_cast<uLong>(Pixels.size()));
  Bytes Out(Len);
  EXPECT_EQ(compress2(Out.data(), &Len, Pixels.data(), static_cast<uLong>(Pixels.size()),
                      PictureCompressionLevel(W, H)),
            Z_OK);
  Out.resize(Len);
  return Out;
}

std::int32_t Add(TPdfDocument& D, const Bytes& Png) {
  std::int32_t W = 0, H = 0;
  return D.AddImage(ikPng, Png, W, H);
}

Bytes PngFixture(const std::string& Name) {
  return ReadBytes(std::filesystem::path(QUENDAL_TEST_DATA) / "png" / Name);
}

// The image data of a PNG file: its IDAT chunks one after the other.
Bytes IdatOf(const Bytes& Png) {
  Bytes Data;
  for (std::size_t P = 8; P + 12 <= Png.size();) {
    const std::size_t Len = (std::size_t(Png[P]) << 24) | (std::size_t(Png[P + 1]) << 16) |
                            (std::size_t(Png[P + 2]) << 8) | Png[P + 3];
    if (std::string(Png.begin() + P + 4, Png.begin() + P + 8) == "IDAT")
      Data.insert(Data.end(), Png.begin() + P + 8, Png.begin() + P + 8 + Len);
    P += Len + 12;
  }
  return Data;
}

// Counts the rows a decoder hands out; declines every picture when asked to.
class TRowCounter : public TPngRowSink {
public:
  explicit TRowCounter(bool AAccept) : Accept(AAccept) {}
  bool Accept;
  std::int32_t W = 0, H = 0, Rows = 0;
  bool Start(std::int32_t AW, std::int32_t AH) override {
    W = AW;
    H = AH;
    return Accept;
  }
  void Row(const std::uint8_t*) override { ++Rows; }
};

} // namespace

// A picture that has to be decoded: the rows, deflated one after the other, give the very bytes
// that compressing the whole picture gives, also where the output spans many buffers; and the
// image keeps no room beyond them.
TEST(PngPictures, RowsCompressToTheWholePicturesBytes) {
  struct TCase {
    const char* What;
    Bytes Png;
  } Cases[] = {
      {"RGBA 8, noise over several output buffers", NoisePng(300, 250, 8, 6)},
      {"RGBA 16, Adam7", NoisePng(61, 37, 16, 6, 1)},
      {"palette 4, Adam7", NoisePng(45, 29, 4, 3, 1)},
      {"grey and alpha 8, one row", NoisePng(5000, 1, 8, 4)},
      {"grey 16, one column", NoisePng(1, 3000, 16, 0)},
      {"blank grey and alpha", ZeroPng(2000, 1500, 8, 4)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPdfDocument D;
    ASSERT_EQ(Add(D, C.Png), 0);
    const TPdfImage& Img = D.Image(0);
    EXPECT_EQ(Img.ColorSpace, u"/DeviceRGB");
    EXPECT_EQ(Img.Extra, u"");
    EXPECT_TRUE(Img.Data == CompressedAtOnce(C.Png));
    EXPECT_EQ(Img.Data.capacity(), Img.Data.size());
  }
}

// Which pictures go into the PDF as they are: their image data unchanged (up to the end of the
// zlib stream), their own colour space and depth, and the PNG predictors for the reader; all
// others are decoded into 8-bit RGB.
TEST(PngPictures, PicturesAReaderTakesGoInAsTheyAre) {
  const Bytes Grey3x2 = {0, 0, 128, 255, 2, 10, 20, 30};
  const Bytes Z = Zlib(Grey3x2);
  const Bytes Split = Png({Ihdr(3, 2, 8, 0), Chunk("IDAT", Bytes(Z.begin(), Z.begin() + 5)),
                           Chunk("zzZz", {1}), Chunk("IDAT", Bytes(Z.begin() + 5, Z.end())), Iend()});
  Bytes WithTail = Z;
  WithTail.insert(WithTail.end(), {1, 2, 3});
  const Bytes Trailing = Png({Ihdr(3, 2, 8, 0), Chunk("IDAT", WithTail), Iend()});
  struct TCase {
    const char* What;
    Bytes Png;
    const char16_t* Space;  // null: decoded
    int Bits, Colors;
    Bytes Data;             // empty: the image data of the file
  } Cases[] = {
      {"grey 1", ZeroPng(70, 9, 1, 0), u"/DeviceGray", 1, 1, {}},
      {"grey 2", NoisePng(33, 17, 2, 0), u"/DeviceGray", 2, 1, {}},
      {"grey 8", GreyPng(40, 30), u"/DeviceGray", 8, 1, {}},
      {"RGB 8, noise", NoisePng(300, 250, 8, 2), u"/DeviceRGB", 8, 3, {}},
      {"palette 1", ZeroPng(50, 5, 1, 3), u"[/Indexed /DeviceRGB 1 <FFFFFF000000>]", 1, 1, {}},
      // Entry 0 at alpha 128 over white, entry 1 opaque, entries 2 and 3 past the palette black.
      {"palette 2 with alpha",
       Png({Ihdr(3, 1, 2, 3), Chunk("PLTE", {0, 255, 0, 0, 0, 255}), Chunk("tRNS", {128}),
            Idat({0, 0x1B}), Iend()}),
       u"[/Indexed /DeviceRGB 3 <7FFF7F0000FF000000000000>]", 2, 1, {}},
      {"bytes after the zlib stream", Trailing, u"/DeviceGray", 8, 1, Z},
      {"image data in two chunks", Split, u"/DeviceGray", 8, 1, {}},
      {"Adam7", ZeroPng(20, 20, 1, 0, 1), nullptr, 8, 0, {}},
      {"grey 16", NoisePng(9, 9, 16, 0), nullptr, 8, 0, {}},
      {"RGB 16", NoisePng(9, 9, 16, 2), nullptr, 8, 0, {}},
      {"grey and alpha", NoisePng(9, 9, 8, 4), nullptr, 8, 0, {}},
      {"RGBA", NoisePng(9, 9, 8, 6), nullptr, 8, 0, {}},
      {"grey with a transparent value",
       Png({Ihdr(3, 2, 8, 0), Chunk("tRNS", {0, 128}), Idat(Grey3x2), Iend()}), nullptr, 8, 0, {}},
      {"RGB with a transparent colour",
       Png({Ihdr(1, 1, 8, 2), Chunk("tRNS", {0, 1, 0, 2, 0, 3}), Idat({0, 1, 2, 3}), Iend()}),
       nullptr, 8, 0, {}},
      {"more rows in the data than the picture has",
       Png({Ihdr(3, 1, 8, 0), Idat(Grey3x2), Iend()}), nullptr, 8, 0, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPdfDocument D;
    std::int32_t W = 0, H = 0;
    ASSERT_EQ(D.AddImage(ikPng, C.Png, W, H), 0);
    const TPdfImage& Img = D.Image(0);
    EXPECT_EQ(Img.Width, W);
    EXPECT_EQ(Img.Height, H);
    EXPECT_EQ(Img.Filter, u"/FlateDecode");
    EXPECT_EQ(Img.BitsPerComponent, C.Bits);
    if (C.Space == nullptr) {
      EXPECT_EQ(Img.ColorSpace, u"/DeviceRGB");
      EXPECT_EQ(Img.Extra, u"");
      EXPECT_TRUE(Img.Data == CompressedAtOnce(C.Png));
      continue;
    }
    EXPECT_EQ(Img.ColorSpace, C.Space);
    EXPECT_EQ(Img.Extra, Utf8ToUtf16("/DecodeParms << /Predictor 15 /Colors " + std::to_string(C.Colors) +
                                     " /BitsPerComponent " + std::to_string(C.Bits) + " /Columns " +
                                     std::to_string(W) + " >>"));
    EXPECT_TRUE(Img.Data == (C.Data.empty() ? IdatOf(C.Png) : C.Data));
    EXPECT_EQ(Img.Data.capacity(), Img.Data.size());
  }
}

// Two PDF readers show every picture of the PNG corpus with exactly the pixels the decoder
// gives, the pictures that went in as they are as well as the decoded ones. Each picture is
// drawn at four points per pixel; the centre of each pixel's square is read back.
TEST(PngPictures, ReadersShowTheDecodedPixels) {
  REQUIRE_TOOLS("pdftoppm mutool qpdf");
  const std::string Dir = std::string(QUENDAL_TEST_DATA) + "/png/";
  std::ifstream Manifest(Dir + "manifest.txt");
  ASSERT_TRUE(Manifest);
  struct TPlaced {
    std::string Name;
    std::int32_t Page, X, Y, W, H;
    Bytes Pixels;
  };
  std::vector<TPlaced> Placed;
  TPdfDocument D;
  D.AddPage();
  std::int32_t AsIs = 0, Slot = 0;
  for (std::string Line; std::getline(Manifest, Line);) {
    std::istringstream In(Line);
    TPlaced P;
    std::string Flags;
    if (!(In >> P.Name >> P.W >> P.H >> Flags) || Flags == "refused") continue;
    const Bytes File = PngFixture(P.Name + ".png");
    std::int32_t W = 0, H = 0;
    ASSERT_TRUE(DecodePng(File, W, H, P.Pixels)) << P.Name;
    const std::int32_t I = D.AddImage(ikPng, File, W, H);
    ASSERT_GE(I, 0) << P.Name;
    AsIs += D.Image(I).Extra.empty() ? 0 : 1;
    if (Slot == 40) {
      D.AddPage();
      Slot = 0;
    }
    // Four columns of ten pictures of at most 33 x 17 pixels.
    P.Page = D.PageCount();
    P.X = 20 + 140 * (Slot % 4);
    P.Y = 20 + 80 * (Slot / 4);
    P.W = W;
    P.H = H;
    ++Slot;
    D.DrawImage(I, static_cast<float>(P.X), static_cast<float>(P.Y), 4.0f * W, 4.0f * H);
    Placed.push_back(std::move(P));
  }
  ASSERT_GE(Placed.size(), 60u);
  EXPECT_GE(AsIs, 20);  // grey and palette pictures of every depth, RGB 8
  TTempDir T;
  const auto Pdf = T / "corpus.pdf";
  D.SaveToFile(Utf8ToUtf16(Pdf.string()));
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(Pdf), Out), 0) << Out;
  for (const auto Reader : {TRendered::rdPoppler, TRendered::rdMupdf}) {
    SCOPED_TRACE(Reader == TRendered::rdPoppler ? "pdftoppm" : "mutool");
    for (std::int32_t Page = 1; Page <= D.PageCount(); ++Page) {
      TRendered R;
      ASSERT_TRUE(R.Load(Pdf, T, Page, Reader));
      for (const TPlaced& P : Placed) {
        if (P.Page != Page) continue;
        int Wrong = 0;
        for (std::int32_t Y = 0; Y < P.H; ++Y)
          for (std::int32_t X = 0; X < P.W; ++X) {
            const TRgb Got = R.At(P.X + 4 * X + 2, P.Y + 4 * Y + 2);
            const std::uint8_t* Want = P.Pixels.data() + 3 * (std::size_t(Y) * P.W + X);
            Wrong += Got.R != Want[0] || Got.G != Want[1] || Got.B != Want[2];
          }
        EXPECT_EQ(Wrong, 0) << P.Name;
      }
    }
  }
}

// Pictures that break the PNG format's rules for the header and for the chunks that decide the
// picture (bad_*.png of the corpus, from scripts/gen_png_corpus.py) are refused, so they print
// as the placeholder: those that would otherwise go into the PDF as they are as well as those
// that would be decoded. Each of them used to give some picture.
TEST(PngPictures, PicturesThatBreakTheFormatAreRefused) {
  const std::vector<std::string> Refused = RefusedCorpusPictures();
  EXPECT_GE(Refused.size(), 40u);
  TPdfDocument D;
  for (const std::string& Name : Refused) {
    SCOPED_TRACE(Name);
    std::int32_t W = -1, H = -1;
    EXPECT_EQ(D.AddImage(ikPng, PngFixture(Name + ".png"), W, H), -1);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(H, 0);
  }
  EXPECT_EQ(D.ImageCount(), 0);
}

TEST(PngPictures, RowsReachTheSinkOnlyWhenItTakesThePicture) {
  for (const Bytes& Png : {NoisePng(7, 9, 8, 0), NoisePng(7, 9, 8, 0, 1)}) {
    TRowCounter Taking(true), Declining(false);
    EXPECT_TRUE(DecodePngRows(Png, Taking));
    EXPECT_EQ(Taking.W, 7);
    EXPECT_EQ(Taking.Rows, 9);
    EXPECT_FALSE(DecodePngRows(Png, Declining));
    EXPECT_EQ(Declining.H, 9);
    EXPECT_EQ(Declining.Rows, 0);
  }
}

// The document's bound on decoded pixels: PixelBoundBase plus PixelBoundPerByte for every byte
// of the different PNG pictures offered so far, the current one included. Each step adds one
// picture and says whether it is drawn.
TEST(PngPictures, PixelBound) {
  // Pictures with alpha, which have to be decoded.
  const Bytes A = ZeroPng(100, 100, 8, 4);  // 10,000 pixels
  const Bytes B = ZeroPng(50, 40, 8, 4);    // 2,000 pixels
  const Bytes C = ZeroPng(60, 50, 8, 4);    // 3,000 pixels
  const Bytes Cut = ZeroPng(100, 100, 8, 4, 0, 3);  // breaks off after 300 pixels
  const Bytes AsIs = ZeroBitPng(100, 100);          // goes in as it is
  const std::int64_t BytesA = static_cast<std::int64_t>(A.size());
  const std::int64_t BytesB = static_cast<std::int64_t>(B.size());
  // Enough per byte for B with A's bytes counted, not enough for B alone.
  const std::int64_t PerByteAB = (2000 + BytesA + BytesB - 1) / (BytesA + BytesB);
  ASSERT_LT(PerByteAB * BytesB, 2000);
  struct TStep {
    const Bytes* Png;
    bool Drawn;
  };
  struct TCase {
    const char* What;
    std::int64_t Base, PerByte;
    std::vector<TStep> Steps;
  } Cases[] = {
      {"a picture of exactly the bound", 10000, 0, {{&A, true}, {&B, false}}},
      {"one pixel short; the smaller pictures after it still fit", 9999, 0,
       {{&A, false}, {&B, true}, {&C, true}}},
      {"a picture drawn again costs nothing", 10000, 0, {{&A, true}, {&A, true}}},
      {"the picture's own bytes raise the bound", 10000 - 5 * BytesA, 5, {{&A, true}}},
      {"and one byte fewer is not enough", 10000 - 5 * BytesA - 1, 5, {{&A, false}}},
      {"a refused picture's bytes still count for the next", 0, PerByteAB,
       {{&A, false}, {&B, true}}},
      {"a picture that breaks off counts the rows it decoded", 10000 + 300, 0,
       {{&Cut, false}, {&A, true}}},
      {"and not one pixel less", 10000 + 299, 0, {{&Cut, false}, {&A, false}}},
      {"a picture that goes in as it is spends nothing", 10000, 0, {{&AsIs, true}, {&A, true}}},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.What);
    TPdfDocument D;
    D.PixelBoundBase = K.Base;
    D.PixelBoundPerByte = K.PerByte;
    for (std::size_t I = 0; I < K.Steps.size(); ++I) {
      SCOPED_TRACE(testing::Message() << "step " << I);
      EXPECT_EQ(Add(D, *K.Steps[I].Png) >= 0, K.Steps[I].Drawn);
    }
  }
}

// A picture that declares more pixels than PngPixelsBase and PngPixelsPerByte for each of its
// bytes is refused; one at exactly that many is drawn, whichever way it goes in.
TEST(PngPictures, PixelsPerByte) {
  for (const Bytes& Png : {ZeroBitPng(400, 300), ZeroPng(400, 300, 8, 4)}) {
    const auto Bytes = static_cast<std::int64_t>(Png.size());
    for (const std::int64_t PerByte : {0, 20}) {
      for (const std::int64_t Short : {0, 1}) {
        SCOPED_TRACE(testing::Message() << Png.size() << " bytes, " << PerByte << " per byte, "
                                        << Short << " short");
        TPdfDocument D;
        D.PngPixelsBase = 400 * 300 - PerByte * Bytes - Short;
        D.PngPixelsPerByte = PerByte;
        EXPECT_EQ(Add(D, Png) >= 0, Short == 0);
      }
    }
  }
}

// Under the bounds a document starts with: a 10000 x 10000 picture in about 12 KB and a
// 4400 x 4400 picture whose data break off after three rows are refused before anything of
// them is inflated; a blank picture of ordinary size is drawn, and so are the sketches and the
// scanned page, every one of them, however many pictures were decoded before.
TEST(PngPictures, DefaultBoundsRefuseWhatASmallPictureDeclares) {
  TPdfDocument D;
  EXPECT_EQ(Add(D, ZeroBitPng(10000, 10000)), -1);
  EXPECT_EQ(Add(D, PngFixture("damaged-4400.png")), -1);
  EXPECT_EQ(Add(D, ZeroBitPng(3000, 2000)), 0);
  D.PixelBoundBase = 0;
  D.PixelBoundPerByte = 0;
  EXPECT_EQ(Add(D, ZeroPng(1, 1, 8, 4)), -1);  // nothing more is decoded
  std::int32_t Index = 1;
  for (const char* Name : {"sketch-rgb.png", "sketch-1bit.png", "scan-grey.png"}) {
    SCOPED_TRACE(Name);
    Bytes Png = PngFixture(Name);
    for (int Copy = 0; Copy < 3; ++Copy) {
      Png[29] = static_cast<std::uint8_t>(Copy);  // in the CRC of IHDR: three different pictures
      EXPECT_EQ(Add(D, Png), Index++);
    }
  }
}

// A picture that failed is not decoded again: with a bound that allows its pixels twice plus
// a good picture's one pixel less, the good picture is only drawn when the failing one was
// charged once. The same bytes offered as another kind are still tried.
TEST(PngPictures, FailedPictureIsTriedOnce) {
  Bytes Bad = ZeroPng(100, 100, 8, 4);
  // The last byte of the image data, in the Adler-32 checksum: every row decodes, then it fails.
  Bad[Bad.size() - 12 - 4 - 1] ^= 0xFF;
  const Bytes Good = ZeroPng(30, 20, 8, 4);
  TPdfDocument D;
  D.PixelBoundBase = 2 * 10000 + 600 - 1;
  D.PixelBoundPerByte = 0;
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Add(D, Bad), -1);
  std::int32_t W = 0, H = 0;
  EXPECT_EQ(D.AddImage(ikJpeg, Bad, W, H), -1);
  EXPECT_EQ(Add(D, Good), 0);
  EXPECT_EQ(D.ImageCount(), 1);
}
