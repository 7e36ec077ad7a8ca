// PNG pictures in the PDF document: compressed row by row into exactly the bytes of the whole
// picture compressed at once, kept at their compressed size, tried only once when they fail,
// and decoded only within the document's pixel bound.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PdfTestUtil.h"
#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"
#include "pdf/PngTestUtil.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// The whole decoded picture compressed in one call at the writer's level.
Bytes CompressedAtOnce(const Bytes& Png) {
  std::int32_t W = 0, H = 0;
  Bytes Pixels;
  EXPECT_TRUE(DecodePng(Png, W, H, Pixels));
  uLongf Len = compressBound(static_cast<uLong>(Pixels.size()));
  Bytes Out(Len);
  EXPECT_EQ(compress2(Out.data(), &Len, Pixels.data(), static_cast<uLong>(Pixels.size()),
                      PdfCompressionLevel),
            Z_OK);
  Out.resize(Len);
  return Out;
}

std::int32_t Add(TPdfDocument& D, const Bytes& Png) {
  std::int32_t W = 0, H = 0;
  return D.AddImage(ikPng, Png, W, H);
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

// The rows, deflated one after the other, give the very bytes that compressing the whole
// picture gives, also where the output spans many buffers; and the image keeps no room beyond
// them.
TEST(PngPictures, RowsCompressToTheWholePicturesBytes) {
  struct TCase {
    const char* What;
    Bytes Png;
  } Cases[] = {
      {"RGB 8, noise over several output buffers", NoisePng(300, 250, 8, 2)},
      {"RGBA 16, Adam7", NoisePng(61, 37, 16, 6, 1)},
      {"palette 4, Adam7", NoisePng(45, 29, 4, 3, 1)},
      {"grey 1, one row", NoisePng(5000, 1, 1, 0)},
      {"grey 1, one column", NoisePng(1, 3000, 1, 0)},
      {"blank 1-bit palette", ZeroBitPng(2000, 1500, 3)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TPdfDocument D;
    ASSERT_EQ(Add(D, C.Png), 0);
    const TPdfImage& Img = D.Image(0);
    EXPECT_TRUE(Img.Data == CompressedAtOnce(C.Png));
    EXPECT_EQ(Img.Data.capacity(), Img.Data.size());
  }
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
  const Bytes A = ZeroBitPng(100, 100);  // 10,000 pixels
  const Bytes B = ZeroBitPng(50, 40);    // 2,000 pixels
  const Bytes C = ZeroBitPng(60, 50);    // 3,000 pixels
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

// A 10000 x 10000 picture in about 12 KB takes seconds to decode; under the bound a document
// starts with, it is refused before anything is decoded, while a picture of ordinary size is
// drawn.
TEST(PngPictures, DefaultBoundRefusesWhatASmallPictureDeclares) {
  TPdfDocument D;
  EXPECT_EQ(Add(D, ZeroBitPng(10000, 10000)), -1);
  EXPECT_EQ(Add(D, ZeroBitPng(3000, 2000)), 0);
}

// A picture that failed is not decoded again: with a bound that allows its pixels twice plus
// a good picture's one pixel less, the good picture is only drawn when the failing one was
// charged once. The same bytes offered as another kind are still tried.
TEST(PngPictures, FailedPictureIsTriedOnce) {
  Bytes Bad = ZeroBitPng(100, 100);
  // The last byte of the image data, in the Adler-32 checksum: every row decodes, then it fails.
  Bad[Bad.size() - 12 - 4 - 1] ^= 0xFF;
  const Bytes Good = ZeroBitPng(30, 20);
  TPdfDocument D;
  D.PixelBoundBase = 2 * 10000 + 600 - 1;
  D.PixelBoundPerByte = 0;
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Add(D, Bad), -1);
  std::int32_t W = 0, H = 0;
  EXPECT_EQ(D.AddImage(ikJpeg, Bad, W, H), -1);
  EXPECT_EQ(Add(D, Good), 0);
  EXPECT_EQ(D.ImageCount(), 1);
}
